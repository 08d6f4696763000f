#pragma once

// The device's events log (log/events.log), which tests and people read: one line per event,
// stamped with the device tick count. Also echoed to devd's standard error.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kv::devd {

class EventLog {
public:
    explicit EventLog(const std::filesystem::path& file);
    void write(std::uint64_t tick, const std::string& line);

private:
    std::ofstream out_;
};

} // namespace kv::devd
