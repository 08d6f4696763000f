/*
 * Starts the process in the constructor and blocks until it has answered a hello, so a benchmark's
 * timed loop never includes the start-up. A failed step leaves channel() null, which is the one
 * sign of failure a user has to test before sending requests. The destructor works backwards: ask
 * for shutdown, wait for the exit, delete the folder.
 */
#pragma once

// A devd of the build tree on a fresh device folder (default profile), reached over its control
// socket; shut down and removed with the object.

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace kv::bench {

class RunningDevd {
public:
    RunningDevd(const char* devdExecutable, const char* clock = "manual")
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string. dir_ is set
        // only on success, and while it is empty the destructor deletes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "devd-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "root" / "Windows");
        // The temporary stream closes at the end of this statement, so the profile is fully
        // written before the process starts.
        std::ofstream(kv::emu::devicePaths::profile(dir_))
            << kv::emu::profileToJson(*kv::emu::findDeviceProfile(kv::emu::defaultProfileName));
        // The argument array needs writable character pointers; these locals own the text and must
        // live until posix_spawn returns.
        std::string devd = devdExecutable, deviceFlag = "--device", device = dir_.string();
        std::string clockFlag = "--clock", clockMode = clock;
        char* arguments[]
            = { devd.data(), deviceFlag.data(), device.data(), clockFlag.data(), clockMode.data(), nullptr };
        if (::posix_spawn(&pid_, devd.c_str(), nullptr, nullptr, arguments, environ) != 0)
            return;
        // The socket appears some time after the spawn: up to 1000 tries with 10 ms pauses allow
        // about ten seconds.
        for (int attempt = 0; attempt < 1000 && !channel_; ++attempt) {
            channel_ = kv::ipc::RequestChannel::connect(kv::emu::devicePaths::controlSocket(dir_));
            if (!channel_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (channel_ && !channel_->call(kv::ipc::ControlHello {}))
            channel_.reset();
    }
    ~RunningDevd()
    {
        if (channel_)
            channel_->call(kv::ipc::Shutdown {});
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    // A copy would shut down the same process and delete the same folder a second time.
    RunningDevd(const RunningDevd&) = delete;
    RunningDevd& operator=(const RunningDevd&) = delete;

    kv::ipc::RequestChannel* channel() { return channel_ ? &*channel_ : nullptr; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::optional<kv::ipc::RequestChannel> channel_;
};

} // namespace kv::bench
