#pragma once

// Device processes and threads: starting programs, registering and cancelling threads, ending
// processes, exit codes, and the control client's run, list, kill and wait.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/ProcessTable.h"
#include "platform/ipc/Protocol.h"

#include <vector>

namespace kv::devd {

class ProcessService {
public:
    ProcessService(DeviceContext& device, LaunchSettings launch);

    Answer<kv::ipc::RegisterThreadReply> handle(const Caller& caller, const kv::ipc::RegisterThread& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::CancelThread& request);
    Answer<kv::ipc::CreateProcessReply> handle(const Caller& caller, const kv::ipc::CreateProcess& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::TerminateProcess& request);
    Answer<kv::ipc::ExitCodeReply> handle(const Caller& caller, const kv::ipc::GetExitCode& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::ReportExitCode& request);

    Answer<kv::ipc::RunReply> handle(const Caller& caller, const kv::ipc::RunProgram& request);
    Answer<kv::ipc::ProcessListReply> handle(const Caller& caller, const kv::ipc::ListProcesses& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::KillProcess& request);
    Answer<kv::ipc::ExitReply> handle(const Caller& caller, const kv::ipc::WaitProcess& request);

    void processEnded(DeviceProcess& process);
    void controlClientGone(std::uint64_t connection);
    void stopping();

    ProcessTable& table() { return processes_; }
    // Starts a program; nullptr with the handheld's error value when it cannot.
    DeviceProcess* start(
        const std::u16string& modulePath, const std::u16string& commandLine, std::uint32_t& error);

private:
    // A control request answered when its process ends (kill and wait).
    struct ProcessWait {
        ReplyAddress address;
        std::uint32_t processId = 0;
    };
    void answerWait(const ProcessWait& wait, const std::string& failure, std::uint32_t exitCode);

    DeviceContext& device_;
    ProcessTable processes_;
    std::vector<ProcessWait> waits_;
};

} // namespace kv::devd
