#include "emulator/devd/DeviceFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace kv::devd {

DeviceFolderLock::DeviceFolderLock(kv::ipc::UniqueFd file)
    : file_(std::move(file))
{
}

std::filesystem::path DeviceFolderLock::lockFile(const std::filesystem::path& deviceDir)
{
    return deviceDir / "run" / "devd.lock";
}

std::optional<DeviceFolderLock> DeviceFolderLock::acquire(
    const std::filesystem::path& deviceDir, std::chrono::milliseconds patience, std::string& failure)
{
    // A file of its own inside the folder carries the lock: the folder's descriptor lock belongs to
    // the writers that put files into it, which must not wait for a running device.
    const std::filesystem::path file = lockFile(deviceDir);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    kv::ipc::UniqueFd lock(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        failure = "cannot open the device folder's lock " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            failure = "cannot lock " + file.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = "the device in " + deviceDir.string() + " is already running (another devd holds it)";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return DeviceFolderLock(std::move(lock));
}

} // namespace kv::devd
