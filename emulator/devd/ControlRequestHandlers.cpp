// The handlers for privileged control requests (devctl, the test harness).

#include "emulator/control/DeviceControl.h"
#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/TextConversion.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {

    // Gives the first half of RunProgram's failure text, which reads like "no such program: "
    // followed by the path. Errors without a wording of their own fall to the default.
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

void DeviceDaemon::handle(Connection& c, const ControlHello& request, const PacketHeader& header)
{
    // The versions must be equal; an older or newer client is refused alike. The explanation is
    // sent before misbehaved is called, so that it goes out ahead of whatever that does to the
    // connection, and greeted stays unset.
    if (request.version != protocolVersion) {
        send(c, header.messageId, header.sequence,
            ControlDone { "protocol version " + std::to_string(request.version) + " refused, devd speaks "
                + std::to_string(protocolVersion) });
        misbehaved(c, "control_hello: protocol version " + std::to_string(request.version));
        return;
    }
    c.greeted = true;
    send(c, header.messageId, header.sequence, ControlDone {});
}

void DeviceDaemon::handle(Connection& c, const QueryStatus&, const PacketHeader& header)
{
    StatusReply reply;
    // A profile that cannot be read does not fail the request: the name keeps its default and the
    // rest of the status is still filled in.
    if (const auto profile = kv::emu::readDeviceProfile(options_.deviceDir))
        reply.profile = profile.value().name;
    reply.clockMode = clock_.mode() == ClockMode::manual ? 1 : 0;
    reply.tickCount = clock_.tickCount();
    reply.localTimeMs = clock_.localTimeMs();
    reply.processCount = processes_->runningCount();
    send(c, header.messageId, header.sequence, reply);
}

void DeviceDaemon::handle(Connection& c, const Shutdown&, const PacketHeader& header)
{
    // The reply is sent only once shutdownNow has returned, so the connection must still be usable
    // after it.
    shutdownNow();
    send(c, header.messageId, header.sequence, ControlDone {});
}

void DeviceDaemon::handle(Connection& c, const RunProgram& request, const PacketHeader& header)
{
    // Filled in by startProcess and read only when that returns no process.
    std::uint32_t error = 0;
    DeviceProcess* process = startProcess(request.modulePath, request.commandLine, error);
    if (!process)
        send(c, header.messageId, header.sequence,
            RunReply { std::string(errorText(error)) + ": " + kv::kernel::toUtf8(request.modulePath), 0 });
    else
        send(c, header.messageId, header.sequence, RunReply { {}, process->id });
}

void DeviceDaemon::handle(Connection& c, const ListProcesses&, const PacketHeader& header)
{
    ProcessListReply reply;
    for (const auto& [id, process] : processes_->processes()) {
        // The table also holds processes that have ended, which is how WaitProcess can still
        // report an exit code later; here they are left out.
        if (!process.running)
            continue;
        std::uint32_t threads = 0;
        // A process's thread list can contain ended threads, so the state decides what counts:
        // three ids with one ended give 2. Each id must still resolve through thread(), as the
        // result is dereferenced unchecked.
        for (std::uint32_t threadId : process.threads)
            threads += processes_->thread(threadId)->state != DeviceThread::State::ended ? 1 : 0;
        reply.processes.push_back({ process.id, process.modulePath, process.commandLine, threads });
    }
    send(c, header.messageId, header.sequence, reply);
}

void DeviceDaemon::handle(Connection& c, const KillProcess& request, const PacketHeader& header)
{
    DeviceProcess* process = processes_->process(request.processId);
    // An ended process is an error here, whereas WaitProcess answers for it with its exit code.
    if (!process || !process->running) {
        send(c, header.messageId, header.sequence,
            ControlDone { "no running process " + std::to_string(request.processId) });
        return;
    }
    // As the handheld's task manager ends a program: exit code 0. The reply waits for the exit.
    log_->write(clock_.now(), "process " + std::to_string(process->id) + " killed by control client");
    // process is read again on the next line, so its entry has to outlive the kill.
    processes_->kill(*process, 0);
    processWaits_.push_back({ c.id, header.messageId, header.sequence, process->id, 0, std::nullopt, {} });
}

// Three outcomes: an unknown id is answered with an error, an ended process at once with its exit
// code, and a running one not yet. In the last case the connection, message id and sequence are
// kept in processWaits_, so the later reply can be matched to this request.
void DeviceDaemon::handle(Connection& c, const WaitProcess& request, const PacketHeader& header)
{
    const DeviceProcess* process = processes_->process(request.processId);
    if (!process) {
        send(c, header.messageId, header.sequence,
            ExitReply { "no process " + std::to_string(request.processId), 0 });
        return;
    }
    if (!process->running) {
        send(c, header.messageId, header.sequence,
            ExitReply { {}, static_cast<std::int32_t>(process->exitCode) });
        return;
    }
    processWaits_.push_back({ c.id, header.messageId, header.sequence, process->id, 0, std::nullopt, {} });
}

void DeviceDaemon::handle(Connection& c, const AdvanceClock& request, const PacketHeader& header)
{
    // Only manual time can be pushed forward; DeviceClock::jumpTo does nothing on a real clock.
    if (clock_.mode() != ClockMode::manual) {
        send(c, header.messageId, header.sequence, ControlDone { "advance needs the manual clock" });
        return;
    }
    // The clock is not moved here. The request is queued with the milliseconds it asks for, and
    // the client gets no reply from this handler.
    timeRequests_.push_back({ c.id, header.messageId, header.sequence, 0, request.milliseconds, std::nullopt,
        std::chrono::steady_clock::now() });
}

// Queues the same kind of entry as AdvanceClock but with 0 milliseconds, so no time is asked for.
// That is why it needs no manual clock.
void DeviceDaemon::handle(Connection& c, const SyncDevice&, const PacketHeader& header)
{
    timeRequests_.push_back(
        { c.id, header.messageId, header.sequence, 0, 0, std::nullopt, std::chrono::steady_clock::now() });
}

void DeviceDaemon::handle(Connection& c, const SetLocalTime& request, const PacketHeader& header)
{
    clock_.setLocalTime(request.localTimeMs);
    send(c, header.messageId, header.sequence, ControlDone {});
}

} // namespace kv::devd
