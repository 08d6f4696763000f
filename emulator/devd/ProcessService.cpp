/*
 * Answers process and thread requests by working on a ProcessTable and reporting what happened
 * through the log and the device events. Creating and running a program share start(); terminating
 * and killing share the table's kill(), which only sends a signal. A control request that has to
 * wait for an end is stored in waits_ and left held, and processEnded() answers it later, once the
 * table has reaped the process and settled its exit code. Waits also leave the list when their
 * client disconnects or the device stops.
 */
#include "emulator/devd/ProcessService.h"

#include "platform/kernel/TextConversion.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

namespace {

    // Wording for the control client, which gets text where a device program gets the number. The
    // three named cases are the errors ProcessTable::start() reports.
    const char* errorText(std::uint32_t error)
    {
        switch (error) {
        case errorFileNotFound:
            return "no such program";
        case errorAccessDenied:
            return "not executable";
        case errorBadExeFormat:
            return "not a program";
        default:
            return "cannot start";
        }
    }

} // namespace

ProcessService::ProcessService(DeviceContext& device, LaunchSettings launch)
    : device_(device)
    , processes_(std::move(launch))
{
}

// Writes `error` on both paths: it is 0 after a successful start, so CreateProcess can pass it on
// unchanged.
DeviceProcess* ProcessService::start(
    const std::u16string& modulePath, const std::u16string& commandLine, std::uint32_t& error)
{
    const auto started = processes_.start(modulePath, commandLine);
    error = started.error;
    if (!started.process) {
        device_.log.write(device_.clock.now(),
            "cannot start " + kv::kernel::toUtf8(modulePath) + ": error " + std::to_string(error));
        return nullptr;
    }
    device_.log.write(device_.clock.now(),
        describeProcess(*started.process) + " started, command line \"" + kv::kernel::toUtf8(commandLine)
            + "\"");
    // Raised only after the table holds the process and its main thread, so a listener can look
    // both up.
    device_.events.processStarted(*started.process);
    return started.process;
}

Answer<RegisterThreadReply> ProcessService::handle(const Caller& caller, const RegisterThread&)
{
    // The caller must be a listed process. The control socket's id 0 never matches one, since
    // device ids begin at 0x42.
    DeviceThread& thread = processes_.addThread(*processes_.process(caller.processId));
    return RegisterThreadReply { thread.id };
}

Answer<ErrorReply> ProcessService::handle(const Caller& caller, const CancelThread& request)
{
    DeviceThread* thread = processes_.thread(request.threadId);
    // A program may cancel only a thread of its own that has not connected yet. An unknown id,
    // another process's thread and a connected or ended thread all get the same error.
    if (!thread || thread->processId != caller.processId || thread->state != DeviceThread::State::starting)
        return ErrorReply { errorInvalidParameter };
    device_.events.threadEnded(*thread);
    return ErrorReply {};
}

Answer<CreateProcessReply> ProcessService::handle(const Caller&, const CreateProcess& request)
{
    std::uint32_t error = 0;
    const DeviceProcess* process = start(request.modulePath, request.commandLine, error);
    if (!process)
        return CreateProcessReply { error, 0, 0 };
    return CreateProcessReply { error, process->id, process->mainThread };
}

Answer<ErrorReply> ProcessService::handle(const Caller& caller, const TerminateProcess& request)
{
    DeviceProcess* process = processes_.process(request.processId);
    if (!process || !process->running)
        return ErrorReply { errorInvalidHandle };
    device_.log.write(device_.clock.now(),
        "process " + std::to_string(process->id) + " terminated by process "
            + std::to_string(caller.processId));
    // The reply does not wait for the end: the process still counts as running until it is reaped,
    // and GetExitCode says stillActive until then.
    processes_.kill(*process, request.exitCode);
    return ErrorReply {};
}

Answer<ExitCodeReply> ProcessService::handle(const Caller&, const GetExitCode& request)
{
    const DeviceProcess* process = processes_.process(request.processId);
    if (!process)
        return ExitCodeReply { errorInvalidHandle, 0 };
    // Ended processes stay in the table, so their exit code can be asked for at any later time.
    return ExitCodeReply { errorSuccess, process->running ? stillActive : process->exitCode };
}

Answer<EmptyReply> ProcessService::handle(const Caller& caller, const ReportExitCode& request)
{
    // Only noted here; reap() decides the final code, and a termination code outranks this one. A
    // program that reports 5 and is then terminated with 1 ends with 1.
    processes_.process(caller.processId)->reportedExitCode = request.exitCode;
    return EmptyReply {};
}

Answer<RunReply> ProcessService::handle(const Caller&, const RunProgram& request)
{
    std::uint32_t error = 0;
    const DeviceProcess* process = start(request.modulePath, request.commandLine, error);
    if (!process)
        return RunReply { std::string(errorText(error)) + ": " + kv::kernel::toUtf8(request.modulePath), 0 };
    return RunReply { {}, process->id };
}

Answer<ProcessListReply> ProcessService::handle(const Caller&, const ListProcesses&)
{
    ProcessListReply reply;
    for (const auto& [id, process] : processes_.processes()) {
        if (!process.running)
            continue;
        std::uint32_t threads = 0;
        // Threads that are registered but not yet connected count too, so a program just started
        // already shows its main thread.
        for (std::uint32_t threadId : process.threads)
            threads += processes_.thread(threadId)->state != DeviceThread::State::ended ? 1 : 0;
        reply.processes.push_back({ process.id, process.modulePath, process.commandLine, threads });
    }
    return reply;
}

Answer<ControlDone> ProcessService::handle(const Caller& caller, const KillProcess& request)
{
    DeviceProcess* process = processes_.process(request.processId);
    if (!process || !process->running)
        return ControlDone { "no running process " + std::to_string(request.processId) };
    // As the handheld's task manager ends a program: exit code 0. The reply waits for the exit.
    device_.log.write(
        device_.clock.now(), "process " + std::to_string(process->id) + " killed by control client");
    processes_.kill(*process, 0);
    // Adding the wait after the kill is early enough: kill() only sends the signal, and the end is
    // reported separately through processEnded().
    waits_.push_back({ caller.address, process->id });
    return held;
}

Answer<ExitReply> ProcessService::handle(const Caller& caller, const WaitProcess& request)
{
    const DeviceProcess* process = processes_.process(request.processId);
    if (!process)
        return ExitReply { "no process " + std::to_string(request.processId), 0 };
    // An ended process is answered at once, because no further processEnded() would come for it.
    // The code is passed on as signed: 0xC0000005 arrives as -1073741819.
    if (!process->running)
        return ExitReply { {}, static_cast<std::int32_t>(process->exitCode) };
    waits_.push_back({ caller.address, process->id });
    return held;
}

// Kill and wait share one list, so the request id kept in the address selects the reply type. A
// kill reply has no room for the exit code and drops it; an empty `failure` means success.
void ProcessService::answerWait(const ProcessWait& wait, const std::string& failure, std::uint32_t exitCode)
{
    if (wait.address.requestId == WaitProcess::id)
        device_.responder.reply(wait.address, ExitReply { failure, static_cast<std::int32_t>(exitCode) });
    else
        device_.responder.reply(wait.address, ControlDone { failure });
}

// Must run after reap(), which sets the exit code sent here. The matching waits are taken out of
// the list before any reply goes out, so none is answered twice and the list is not being changed
// while replies are sent. Several clients may wait for the same process.
void ProcessService::processEnded(DeviceProcess& process)
{
    std::vector<ProcessWait> finished;
    std::erase_if(waits_, [&](const ProcessWait& wait) {
        if (wait.processId != process.id)
            return false;
        finished.push_back(wait);
        return true;
    });
    for (const auto& wait : finished)
        answerWait(wait, {}, process.exitCode);
}

// Drops the waits without a reply, as nobody is left to read it. A kill already sent still takes
// effect.
void ProcessService::controlClientGone(std::uint64_t connection)
{
    std::erase_if(waits_, [&](const ProcessWait& wait) { return wait.address.connection == connection; });
}

void ProcessService::stopping()
{
    // killAll() raises no processEnded(), so the waits are still listed afterwards and are
    // answered below with the shutdown as their failure.
    processes_.killAll();
    for (const auto& wait : waits_)
        answerWait(wait, "device shut down", 0);
    waits_.clear();
}

} // namespace kv::devd
