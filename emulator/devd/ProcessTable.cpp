/*
 * Ties device processes and threads to host processes. start() spawns a child and adopt() lists a
 * process it did not spawn; both give it a main thread. Ending takes two steps: kill() notes the
 * exit code and sends the signal, then reap() collects the child, settles the code and marks its
 * threads ended. Entries stay in both maps afterwards, so exit codes remain readable and pointers
 * to entries stay valid. An adopted process has no pidfd, which is how kill() and killAll() know
 * not to signal it.
 */
#include "emulator/devd/ProcessTable.h"

#include "emulator/devd/TiedSpawn.h"

#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace kv::devd {

namespace {

    // A pidfd names one process rather than a number the host may reuse, and it becomes readable
    // when the process ends. The result is -1 on failure.
    int openPidfd(pid_t pid)
    {
        return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }

    // The host environment minus anything device-specific, plus this program's device settings.
    std::vector<std::string> childEnvironment(const LaunchSettings& settings, const DeviceProcess& process)
    {
        std::vector<std::string> variables;
        // Inherited KV_ variables are left out because they would stand before the ones added
        // below, and a lookup that takes the first match would find the host's value.
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "KV_", 3) != 0)
                variables.emplace_back(*entry);
        variables.push_back("KV_DEVICE_SOCKET=" + settings.deviceSocket.string());
        variables.push_back(std::string(kv::kernel::deviceRootVariable) + "=" + settings.deviceRoot.string());
        variables.push_back(
            std::string(kv::kernel::storageCardVariable) + "=" + settings.storageCard.string());
        variables.push_back("KV_REGISTRY=" + settings.registry.string());
        variables.push_back("KV_MODULE_PATH=" + kv::kernel::toUtf8(process.modulePath));
        variables.push_back("KV_COMMAND_LINE=" + kv::kernel::toUtf8(process.commandLine));
        variables.push_back("KV_PROCESS_ID=" + std::to_string(process.id));
        return variables;
    }

} // namespace

std::string describeProcess(const DeviceProcess& process)
{
    return "process " + std::to_string(process.id) + " (" + kv::kernel::toUtf8(process.modulePath) + ")";
}

ProcessTable::ProcessTable(LaunchSettings settings)
    : settings_(std::move(settings))
{
}

ProcessTable::~ProcessTable()
{
    killAll();
}

ProcessTable::Started ProcessTable::start(const std::u16string& modulePath, const std::u16string& commandLine)
{
    Started started;
    const auto hostPath = kv::kernel::resolveDevicePath(modulePath);
    std::error_code error;
    // The overload with an error code does not throw; a folder, a missing file and a path that
    // cannot be resolved all count as not found.
    if (!hostPath || !std::filesystem::is_regular_file(*hostPath, error)) {
        started.error = kv::ipc::errorFileNotFound;
        return started;
    }
    if (::access(hostPath->c_str(), X_OK) != 0) {
        started.error = kv::ipc::errorAccessDenied;
        return started;
    }

    DeviceProcess candidate;
    // The child needs its id in KV_PROCESS_ID before it exists, but the counter moves on only
    // after a successful spawn. If the first start fails, the next one gets 0x42 again.
    candidate.id = nextProcess_;
    candidate.modulePath = modulePath;
    candidate.commandLine = commandLine;
    std::vector<std::string> environment = childEnvironment(settings_, candidate);
    std::vector<char*> environmentPointers;
    // The pointers lead into the strings of `environment`, which must stay alive and unchanged
    // until the spawn returns.
    for (auto& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    std::string program = hostPath->string();
    // The host arguments hold just the program path; the device command line travels in
    // KV_COMMAND_LINE.
    char* arguments[] = { program.data(), nullptr };

    const SpawnOutcome spawned = spawnTiedToDevd(program.c_str(), arguments, environmentPointers.data());
    if (spawned.pid == 0) {
        // A file that passed the checks but has no format the host can execute is a bad program;
        // other spawn errors are reported as not found.
        started.error = spawned.error == ENOEXEC ? kv::ipc::errorBadExeFormat : kv::ipc::errorFileNotFound;
        return started;
    }
    const pid_t pid = spawned.pid;
    // The child stays a zombie until reaped, so the pidfd always finds it.
    candidate.pidfd.reset(openPidfd(pid));
    candidate.hostPid = pid;
    nextProcess_ += 4;
    // Map nodes do not move, so the pointer returned here stays valid as more processes are added.
    auto [entry, inserted] = processes_.emplace(candidate.id, std::move(candidate));
    DeviceProcess& process = entry->second;
    process.mainThread = addThread(process).id;
    started.process = &process;
    return started;
}

// Leaves the pidfd and the command line empty.
DeviceProcess& ProcessTable::adopt(pid_t hostPid, const std::u16string& modulePath)
{
    DeviceProcess adopted;
    adopted.id = nextProcess_;
    adopted.hostPid = hostPid;
    adopted.modulePath = modulePath;
    nextProcess_ += 4;
    DeviceProcess& process = processes_.emplace(adopted.id, std::move(adopted)).first->second;
    process.mainThread = addThread(process).id;
    return process;
}

DeviceThread& ProcessTable::addThread(DeviceProcess& process)
{
    DeviceThread thread;
    // Ids go up in steps of 4: threads 0x1000, 0x1004, 0x1008 and processes 0x42, 0x46, 0x4A. The
    // id is recorded in both the process and the thread map, which reap() relies on.
    thread.id = nextThread_;
    nextThread_ += 4;
    thread.processId = process.id;
    process.threads.push_back(thread.id);
    return threads_.emplace(thread.id, thread).first->second;
}

DeviceProcess* ProcessTable::process(std::uint32_t id)
{
    auto found = processes_.find(id);
    return found == processes_.end() ? nullptr : &found->second;
}

DeviceProcess* ProcessTable::processByHostPid(pid_t pid)
{
    // Ended entries keep their old host pid, which the host may since have given to another
    // process, so only running ones may match.
    for (auto& [id, process] : processes_)
        if (process.running && process.hostPid == pid)
            return &process;
    return nullptr;
}

DeviceProcess* ProcessTable::processByPidfd(int fd)
{
    for (auto& [id, process] : processes_)
        if (process.running && process.pidfd.get() == fd)
            return &process;
    return nullptr;
}

DeviceThread* ProcessTable::thread(std::uint32_t id)
{
    auto found = threads_.find(id);
    return found == threads_.end() ? nullptr : &found->second;
}

bool ProcessTable::reap(DeviceProcess& process)
{
    if (!process.running)
        return false;
    int status = 0;
    const pid_t result = ::waitpid(process.hostPid, &status, WNOHANG);
    // Zero means the child is still running. A negative result, as for a host process that is not
    // a child, goes on and counts as ended.
    if (result == 0)
        return false;
    process.running = false;
    process.pidfd.reset();
    // The terminator's code comes first, then the program's own report, then the host status. The
    // host status keeps only the low 8 bits, so an exit with 300 would read as 44 without a
    // report.
    if (process.terminationCode)
        process.exitCode = *process.terminationCode;
    else if (process.reportedExitCode)
        process.exitCode = *process.reportedExitCode;
    else if (result > 0 && WIFEXITED(status))
        process.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    else
        process.exitCode = 0xC0000005; // ended by a signal nobody on the device sent: a crash
    for (std::uint32_t threadId : process.threads)
        threads_.at(threadId).state = DeviceThread::State::ended;
    return true;
}

bool ProcessTable::kill(DeviceProcess& process, std::uint32_t exitCode)
{
    // Only a process with a pidfd is one devd started; no other host process is ever signalled.
    if (!process.running || !process.pidfd)
        return false;
    // The first terminator decides: a kill with 1 followed by a kill with 0 ends with 1.
    if (!process.terminationCode)
        process.terminationCode = exitCode;
    // True means the signal was sent, not that the process has ended; `running` stays set until
    // reap().
    return ::syscall(SYS_pidfd_send_signal, process.pidfd.get(), SIGKILL, nullptr, 0) == 0;
}

// Waits without a time limit for each child, and marks adopted processes as not running without
// touching them. It settles no exit codes or thread states, unlike reap(). A second call finds
// nothing running, so the destructor can follow an earlier shutdown.
void ProcessTable::killAll()
{
    for (auto& [id, process] : processes_) {
        if (!process.running)
            continue;
        if (process.pidfd) {
            kill(process, 0);
            int status = 0;
            ::waitpid(process.hostPid, &status, 0);
        }
        process.running = false;
        process.pidfd.reset();
    }
}

// Adopted processes count as well.
std::uint32_t ProcessTable::runningCount() const
{
    std::uint32_t count = 0;
    for (const auto& [id, process] : processes_)
        count += process.running ? 1 : 0;
    return count;
}

} // namespace kv::devd
