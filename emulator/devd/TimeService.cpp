/*
 * Answers clock queries and blocks threads by holding their requests. A sleep or wait that cannot
 * finish at once is left with the device's held requests, and the thread stays blocked until a
 * reply is sent. That reply comes from the time-out callback or, for threads and processes, from
 * threadEnded and processEnded, which look through the held waits for the object that ended. Mutex
 * waits are also entered in the mutex table, so giving one up means withdrawing it there as well.
 */
#include "emulator/devd/TimeService.h"

#include "emulator/devd/MutexService.h"
#include "emulator/devd/ProcessService.h"

namespace kv::devd {

using namespace kv::ipc;

TimeService::TimeService(DeviceContext& device, ProcessService& processes, MutexService& mutexes)
    : device_(device)
    , processes_(processes)
    , mutexes_(mutexes)
{
}

Answer<TimeReply> TimeService::handle(const Caller&, const GetTime&)
{
    const DeviceClock& clock = device_.clock;
    return TimeReply { clock.tickCount(), clock.localTimeMs(), clock.systemTimeMs() };
}

Answer<EmptyReply> TimeService::handle(const Caller& caller, const Sleep& request)
{
    if (request.milliseconds == 0)
        return EmptyReply {};
    // Held with no duration and no callback, so no time-out ends this sleep.
    if (request.milliseconds == infiniteTimeout)
        return device_.held.hold(caller);
    return device_.held.hold(caller, {}, request.milliseconds,
        [this](std::uint32_t threadId) { device_.held.reply(threadId, EmptyReply {}); });
}

Answer<WaitReply> TimeService::handle(const Caller& caller, const WaitForObject& request)
{
    const auto kind = static_cast<WaitObjectKind>(request.kind);
    // No value means wait without limit; 0 means test the object and return at once.
    const std::optional<std::uint32_t> timeout
        = request.timeoutMs == infiniteTimeout ? std::nullopt : std::optional(request.timeoutMs);
    bool signalled = false;
    switch (kind) {
    case WaitObjectKind::process: {
        const DeviceProcess* process = processes_.table().process(request.objectId);
        if (!process)
            return WaitReply { waitFailed, errorInvalidHandle };
        // A process that has already ended but is still in the table counts as signalled, so
        // waiting on it succeeds immediately.
        signalled = !process->running;
        break;
    }
    case WaitObjectKind::thread: {
        const DeviceThread* thread = processes_.table().thread(request.objectId);
        if (!thread)
            return WaitReply { waitFailed, errorInvalidHandle };
        signalled = thread->state == DeviceThread::State::ended;
        break;
    }
    case WaitObjectKind::mutex: {
        // Unlike the other kinds, this call can change the table: it either settles the wait at
        // once, with a result or an error, or leaves the thread waiting for the mutex.
        const auto start = mutexes_.table().wait(caller.processId, caller.threadId, request.objectId);
        if (start.result)
            return WaitReply { *start.result, start.error };
        // A zero time-out must not leave the thread in line for the mutex, so the wait just
        // entered is cancelled before the time-out is reported.
        if (timeout == 0u) {
            mutexes_.table().cancelWait(caller.threadId, request.objectId);
            return WaitReply { waitTimeout, errorSuccess };
        }
        return holdWait(caller, kind, request.objectId, timeout);
    }
    // The kind arrives as a plain number and may match no enumerator; such a request is refused
    // with a text, not answered with a wait result.
    default:
        return Refusal { std::string(WaitForObject::name) + ": bad object kind "
            + std::to_string(request.kind) };
    }
    if (signalled)
        return WaitReply { waitObject0, errorSuccess };
    if (timeout == 0u)
        return WaitReply { waitTimeout, errorSuccess };
    return holdWait(caller, kind, request.objectId, timeout);
}

Held TimeService::holdWait(
    const Caller& caller, WaitObjectKind kind, std::uint32_t objectId, std::optional<std::uint32_t> timeoutMs)
{
    // Records what the thread waits on, so that wakeWaitersOn can find it by kind and id.
    HeldRequest details;
    details.kind = kind;
    details.objectId = objectId;
    return device_.held.hold(caller, details, timeoutMs, [this, kind, objectId](std::uint32_t threadId) {
        // Leaves the mutex line before replying; otherwise the mutex could later be given to a
        // thread that has stopped waiting.
        if (kind == WaitObjectKind::mutex)
            mutexes_.table().cancelWait(threadId, objectId);
        device_.held.reply(threadId, WaitReply { waitTimeout, errorSuccess });
    });
}

Answer<ControlDone> TimeService::handle(const Caller&, const SetLocalTime& request)
{
    // A refused time is reported as text in the reply, while an empty ControlDone means the clock
    // was set.
    if (!device_.clock.setLocalTime(request.localTimeMs))
        return ControlDone { "local time " + std::to_string(request.localTimeMs)
            + " ms is outside the device's range (1601-01-01 to 9999-12-31)" };
    return ControlDone {};
}

void TimeService::wakeWaitersOn(WaitObjectKind kind, std::uint32_t objectId)
{
    // The thread ids are collected first, so that no reply is sent while the held requests are
    // being walked.
    std::vector<std::uint32_t> woken;
    // The request id is checked too, since sleeps and other services' calls are held in the same
    // place.
    for (const auto& [threadId, waiting] : device_.held.all())
        if (waiting.address.requestId == WaitForObject::id && waiting.kind == kind
            && waiting.objectId == objectId)
            woken.push_back(threadId);
    for (std::uint32_t threadId : woken)
        device_.held.reply(threadId, WaitReply { waitObject0, errorSuccess });
}

void TimeService::threadEnded(DeviceThread& thread)
{
    wakeWaitersOn(WaitObjectKind::thread, thread.id);
}

void TimeService::processEnded(DeviceProcess& process)
{
    wakeWaitersOn(WaitObjectKind::process, process.id);
}

} // namespace kv::devd
