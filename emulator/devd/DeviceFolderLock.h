#pragma once

// The exclusive claim of one devd on its device folder, held for devd's whole life: two boots of
// one folder at the same moment can then never both serve it.

#include "platform/ipc/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace kv::devd {

class DeviceFolderLock {
public:
    // Where the lock lives: run/devd.lock, made when missing and never removed, so that two boots
    // always lock the same file.
    static std::filesystem::path lockFile(const std::filesystem::path& deviceDir);
    // Takes the lock. A devd that is stopping lets go within moments, so a
    // held lock is tried again until `patience` has passed; then the reason names the holder.
    static std::optional<DeviceFolderLock> acquire(
        const std::filesystem::path& deviceDir, std::chrono::milliseconds patience, std::string& failure);

private:
    explicit DeviceFolderLock(kv::ipc::UniqueFd file);
    kv::ipc::UniqueFd file_; // the lock lives as long as this descriptor
};

} // namespace kv::devd
