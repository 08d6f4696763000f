#include "emulator/devd/DeviceFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace kv::devd {

DeviceFolderLock::DeviceFolderLock(kv::ipc::UniqueFd folder)
    : folder_(std::move(folder))
{
}

std::optional<DeviceFolderLock> DeviceFolderLock::acquire(
    const std::filesystem::path& deviceDir, std::chrono::milliseconds patience, std::string& failure)
{
    kv::ipc::UniqueFd folder(::open(deviceDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        failure = "cannot open the device folder " + deviceDir.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            failure = "cannot lock the device folder " + deviceDir.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = "the device in " + deviceDir.string() + " is already running (another devd holds it)";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return DeviceFolderLock(std::move(folder));
}

} // namespace kv::devd
