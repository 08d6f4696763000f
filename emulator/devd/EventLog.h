#pragma once

// The device's events log (log/events.log), which tests and people read: one line per event,
// stamped with the device tick count. Also echoed to devd's standard error.

#include "platform/ipc/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::devd {

class EventLog {
public:
    // Opened for appending, never through a symbolic link planted at its name; without the
    // file the events still reach standard error.
    explicit EventLog(const std::filesystem::path& file);
    void write(std::uint64_t tick, const std::string& line);

private:
    kv::ipc::UniqueFd out_;
};

} // namespace kv::devd
