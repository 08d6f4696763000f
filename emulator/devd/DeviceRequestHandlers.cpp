// The handlers for requests of device threads: validate, act, reply or hold.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"

namespace kv::devd {

using namespace kv::ipc;

// Binds a connection to one device process and thread after checking protocol version, process and
// thread. A failed check ends in misbehaved with nothing bound; only at the end are processId and
// threadId set on the connection, which handlers such as WaitForObject then take as the caller's
// identity.
void DeviceDaemon::handle(Connection& c, const Hello& request, const PacketHeader& header)
{
    if (request.version != protocolVersion) {
        misbehaved(c,
            "hello: protocol version " + std::to_string(request.version) + ", this device speaks "
                + std::to_string(protocolVersion));
        return;
    }
    // Who a client is comes from the kernel, not from what it claims.
    DeviceProcess* process = processes_->processByHostPid(c.peerPid);
    if (!process) {
        misbehaved(c, "hello: peer is not a device process");
        return;
    }
    if (request.processId != process->id) {
        misbehaved(c,
            "hello: claims process " + std::to_string(request.processId) + " but is process "
                + std::to_string(process->id));
        return;
    }
    DeviceThread* thread = nullptr;
    // A zero threadId lets devd choose: the first such hello gets the main thread while it is
    // still starting, and a later one, finding it connected, gets a newly added thread.
    if (request.threadId == 0) {
        DeviceThread& main = *processes_->thread(process->mainThread);
        thread = main.state == DeviceThread::State::starting ? &main : &processes_->addThread(*process);
    } else {
        thread = processes_->thread(request.threadId);
        // Because the state becomes connected below, a registered id can be claimed once: a second
        // hello naming it finds a thread that is no longer starting.
        if (!thread || thread->processId != process->id || thread->state != DeviceThread::State::starting) {
            misbehaved(c,
                "hello: thread " + std::to_string(request.threadId) + " was not registered by this process");
            return;
        }
    }
    thread->state = DeviceThread::State::connected;
    thread->connection = c.id;
    c.greeted = true;
    c.processId = process->id;
    c.threadId = thread->id;
    send(c, header.messageId, header.sequence, HelloReply { process->id, thread->id });
}

void DeviceDaemon::handle(Connection& c, const GetTime&, const PacketHeader& header)
{
    send(c, header.messageId, header.sequence,
        TimeReply { clock_.tickCount(), clock_.localTimeMs(), clock_.systemTimeMs() });
}

void DeviceDaemon::handle(Connection& c, const Sleep& request, const PacketHeader& header)
{
    if (request.milliseconds == 0) {
        send(c, header.messageId, header.sequence, EmptyReply {});
        return;
    }
    // No reply goes out here; the request is held. infiniteTimeout becomes nullopt, a hold with no
    // time limit, while 250 is passed on as 250.
    hold(c, header,
        request.milliseconds == infiniteTimeout ? std::nullopt : std::optional(request.milliseconds));
}

void DeviceDaemon::handle(Connection& c, const RegisterThread&, const PacketHeader& header)
{
    // Relies on hello having set c.processId to a process in the table, since the lookup is
    // dereferenced directly. The new thread names the returned id in its own hello.
    DeviceThread& thread = processes_->addThread(*processes_->process(c.processId));
    send(c, header.messageId, header.sequence, RegisterThreadReply { thread.id });
}

void DeviceDaemon::handle(Connection& c, const CancelThread& request, const PacketHeader& header)
{
    DeviceThread* thread = processes_->thread(request.threadId);
    // A process may cancel only its own threads, and only before their hello: once connected, a
    // thread is refused here with errorInvalidParameter.
    if (!thread || thread->processId != c.processId || thread->state != DeviceThread::State::starting) {
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidParameter });
        return;
    }
    threadEnded(*thread);
    send(c, header.messageId, header.sequence, ErrorReply {});
}

void DeviceDaemon::handle(Connection& c, const CreateProcess& request, const PacketHeader& header)
{
    std::uint32_t error = 0;
    DeviceProcess* process = startProcess(request.modulePath, request.commandLine, error);
    CreateProcessReply reply { error, 0, 0 };
    if (process) {
        reply.processId = process->id;
        reply.threadId = process->mainThread;
    }
    send(c, header.messageId, header.sequence, reply);
}

void DeviceDaemon::handle(Connection& c, const TerminateProcess& request, const PacketHeader& header)
{
    DeviceProcess* process = processes_->process(request.processId);
    // An already ended process gets the same errorInvalidHandle as an unknown id, so kill is not
    // called on it again.
    if (!process || !process->running) {
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidHandle });
        return;
    }
    log_->write(clock_.now(),
        "process " + std::to_string(process->id) + " terminated by process " + std::to_string(c.processId));
    processes_->kill(*process, request.exitCode);
    send(c, header.messageId, header.sequence, ErrorReply {});
}

void DeviceDaemon::handle(Connection& c, const GetExitCode& request, const PacketHeader& header)
{
    const DeviceProcess* process = processes_->process(request.processId);
    if (!process)
        send(c, header.messageId, header.sequence, ExitCodeReply { errorInvalidHandle, 0 });
    else
        send(c, header.messageId, header.sequence,
            ExitCodeReply { errorSuccess, process->running ? stillActive : process->exitCode });
}

void DeviceDaemon::handle(Connection& c, const ReportExitCode& request, const PacketHeader& header)
{
    // Only records the value: exitCode and running stay as they are, so GetExitCode goes on
    // answering stillActive until the process has ended.
    processes_->process(c.processId)->reportedExitCode = request.exitCode;
    send(c, header.messageId, header.sequence, EmptyReply {});
}

// Ends in an immediate WaitReply, a hold, or misbehaved for an unknown kind. Processes and threads
// only set signalled and share the checks at the end; a mutex returns inside its own case, because
// asking for it already involves the mutex table.
void DeviceDaemon::handle(Connection& c, const WaitForObject& request, const PacketHeader& header)
{
    const auto kind = static_cast<WaitObjectKind>(request.kind);
    const std::optional<std::uint32_t> timeout
        = request.timeoutMs == infiniteTimeout ? std::nullopt : std::optional(request.timeoutMs);
    auto answer = [&](std::uint32_t result, std::uint32_t error) {
        send(c, header.messageId, header.sequence, WaitReply { result, error });
    };
    bool signalled = false;
    switch (kind) {
    case WaitObjectKind::process: {
        const DeviceProcess* process = processes_->process(request.objectId);
        if (!process)
            return answer(waitFailed, errorInvalidHandle);
        signalled = !process->running;
        break;
    }
    case WaitObjectKind::thread: {
        const DeviceThread* thread = processes_->thread(request.objectId);
        if (!thread)
            return answer(waitFailed, errorInvalidHandle);
        signalled = thread->state == DeviceThread::State::ended;
        break;
    }
    case WaitObjectKind::mutex: {
        const auto start = mutexes_.wait(c.processId, c.threadId, request.objectId);
        if (start.result)
            return answer(*start.result, start.error);
        // Without a result the thread is left waiting in the mutex table, so a zero timeout must
        // withdraw it before answering; otherwise a later release could grant the mutex to a
        // thread that has stopped waiting.
        if (timeout == 0u) {
            mutexes_.cancelWait(c.threadId, request.objectId);
            return answer(waitTimeout, errorSuccess);
        }
        hold(c, header, timeout, kind, request.objectId);
        return;
    }
    default:
        misbehaved(c, std::string(WaitForObject::name) + ": bad object kind " + std::to_string(request.kind));
        return;
    }
    // Signalled is checked before the timeout, so a poll with timeout 0 on an ended process gives
    // waitObject0 and on a running one waitTimeout. A timeout of 500 on a running process is held.
    if (signalled)
        return answer(waitObject0, errorSuccess);
    if (timeout == 0u)
        return answer(waitTimeout, errorSuccess);
    hold(c, header, timeout, kind, request.objectId);
}

void DeviceDaemon::handle(Connection& c, const CreateMutex& request, const PacketHeader& header)
{
    const auto created = mutexes_.create(c.processId, c.threadId, request.mutexName, request.initialOwner);
    send(c, header.messageId, header.sequence, CreateMutexReply { created.error, created.handle });
}

void DeviceDaemon::handle(Connection& c, const ReleaseMutex& request, const PacketHeader& header)
{
    std::vector<MutexTable::Grant> grants;
    const std::uint32_t error = mutexes_.release(c.processId, c.threadId, request.handle, grants);
    // The releasing thread gets its own reply first; only then are the grants that this release
    // produced delivered to the waiters.
    send(c, header.messageId, header.sequence, ErrorReply { error });
    deliverGrants(grants);
}

void DeviceDaemon::handle(Connection& c, const CloseHandle& request, const PacketHeader& header)
{
    std::vector<MutexTable::Grant> grants;
    // Closing a handle can also produce grants, so they are delivered here as in ReleaseMutex. The
    // caller is identified by process alone, without a thread.
    const std::uint32_t error = mutexes_.close(c.processId, request.handle, grants);
    send(c, header.messageId, header.sequence, ErrorReply { error });
    deliverGrants(grants);
}

} // namespace kv::devd
