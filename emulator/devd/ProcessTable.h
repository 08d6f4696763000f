#pragma once

// The device's processes and threads: device ids, the host processes behind them, which
// threads have connected, and exit codes kept for later waits.

#include "platform/ipc/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::devd {

struct DeviceThread {
    std::uint32_t id = 0;
    std::uint32_t processId = 0;
    enum class State { starting, connected, ended } state = State::starting;
    std::uint64_t connection = 0; // while connected
};

struct DeviceProcess {
    std::uint32_t id = 0;
    pid_t hostPid = 0;
    kv::ipc::UniqueFd pidfd;
    std::u16string modulePath;
    std::u16string commandLine;
    std::uint32_t mainThread = 0;
    std::vector<std::uint32_t> threads;
    bool running = true;
    std::optional<std::uint32_t> reportedExitCode; // from the program itself
    std::optional<std::uint32_t> terminationCode; // set by whoever terminated it
    std::uint32_t exitCode = 0; // once ended
};

// "process 66 (\Windows\cprog.exe)", for log lines and reasons.
std::string describeProcess(const DeviceProcess& process);

// What a program gets in its environment besides the host's own.
struct LaunchSettings {
    std::filesystem::path deviceSocket;
    std::filesystem::path deviceRoot;
    std::filesystem::path storageCard;
    std::filesystem::path registry;
};

class ProcessTable {
public:
    explicit ProcessTable(LaunchSettings settings);
    ~ProcessTable();
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    struct Started {
        std::uint32_t error = 0; // the handheld's error value when not started
        DeviceProcess* process = nullptr;
    };
    // Starts the program at a device path (resolved case-insensitively inside the root).
    Started start(const std::u16string& modulePath, const std::u16string& commandLine);
    // Lists a host process that devd did not start as a device process running `modulePath`,
    // for a driver that runs devd inside its own process and connects as that process. devd
    // never signals it: kill() leaves it running and only the table's end forgets it.
    DeviceProcess& adopt(pid_t hostPid, const std::u16string& modulePath);

    DeviceProcess* process(std::uint32_t id);
    DeviceProcess* processByHostPid(pid_t pid);
    DeviceProcess* processByPidfd(int fd);
    DeviceThread* thread(std::uint32_t id);
    DeviceThread& addThread(DeviceProcess& process);
    std::map<std::uint32_t, DeviceProcess>& processes() { return processes_; }
    std::map<std::uint32_t, DeviceThread>& threads() { return threads_; }

    // Collects the exit of a process whose pidfd became readable; false when it has not ended.
    bool reap(DeviceProcess& process);
    // Signals a process devd started; false for one it did not start (adopt) or that has ended.
    bool kill(DeviceProcess& process, std::uint32_t exitCode);
    // Kills every running process devd started and waits for each (shutdown).
    void killAll();
    std::uint32_t runningCount() const;

private:
    LaunchSettings settings_;
    std::uint32_t nextProcess_ = 0x42;
    std::uint32_t nextThread_ = 0x1000;
    std::map<std::uint32_t, DeviceProcess> processes_;
    std::map<std::uint32_t, DeviceThread> threads_;
};

} // namespace kv::devd
