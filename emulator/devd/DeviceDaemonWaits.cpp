// Held requests of device threads and what answers them: time-outs, ends of threads and
// processes, mutexes handed on.

#include "emulator/devd/DeviceDaemon.h"

#include "emulator/devd/DeviceDaemonReplies.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

// Parks a thread's request instead of answering it. The entry is keyed by thread id, and a later
// replyToThread uses the saved id and sequence. Without a time-out no timer is set, and the
// request stays until something else answers it or the thread ends.
void DeviceDaemon::hold(Connection& c, const PacketHeader& header, std::optional<std::uint32_t> timeoutMs,
    WaitObjectKind kind, std::uint32_t objectId)
{
    HeldRequest held;
    held.requestId = header.messageId;
    held.sequence = header.sequence;
    held.kind = kind;
    held.objectId = objectId;
    const std::uint32_t threadId = c.threadId;
    if (timeoutMs) {
        const bool isSleep = header.messageId == Sleep::id;
        held.timer = clock_.schedule(clock_.now() + *timeoutMs, [this, threadId, isSleep] {
            auto found = heldRequests_.find(threadId);
            if (found == heldRequests_.end())
                return;
            // This timer has just fired, so it is forgotten before replyToThread would try to
            // cancel it.
            found->second.timer.reset();
            if (isSleep) {
                replyToThread(threadId, EmptyReply {});
                return;
            }
            // The thread must leave the mutex's waiters too, or the mutex could later be granted
            // to a thread that has stopped waiting.
            if (found->second.kind == WaitObjectKind::mutex)
                mutexes_.cancelWait(threadId, found->second.objectId);
            replyToThread(threadId, WaitReply { waitTimeout, errorSuccess });
        });
    }
    heldRequests_[threadId] = held;
}

void DeviceDaemon::wakeWaitersOn(WaitObjectKind kind, std::uint32_t objectId)
{
    // The ids are collected first because replyToThread erases from heldRequests_, which would
    // invalidate the iteration.
    std::vector<std::uint32_t> woken;
    for (const auto& [threadId, held] : heldRequests_)
        if (held.requestId == WaitForObject::id && held.kind == kind && held.objectId == objectId)
            woken.push_back(threadId);
    for (std::uint32_t threadId : woken)
        replyToThread(threadId, WaitReply { waitObject0, errorSuccess });
}

void DeviceDaemon::deliverGrants(const std::vector<MutexTable::Grant>& grants)
{
    for (const auto& grant : grants)
        replyToThread(grant.threadId, WaitReply { grant.result, errorSuccess });
}

void DeviceDaemon::threadEnded(DeviceThread& thread)
{
    // Set before anything is answered, since replyToThread sends only to connected threads. The
    // thread's own held request is then dropped without a reply, and only afterwards are its
    // mutexes passed on and its waiters woken.
    thread.state = DeviceThread::State::ended;
    if (auto held = heldRequests_.find(thread.id); held != heldRequests_.end()) {
        if (held->second.timer)
            clock_.cancel(*held->second.timer);
        heldRequests_.erase(held);
    }
    std::vector<MutexTable::Grant> grants;
    mutexes_.threadEnded(thread.id, grants);
    deliverGrants(grants);
    messagesOfThreadGone(thread.id);
    wakeWaitersOn(WaitObjectKind::thread, thread.id);
}

void DeviceDaemon::processEnded(DeviceProcess& process)
{
    log_->write(
        clock_.now(), describeProcess(process) + " exited with code " + std::to_string(process.exitCode));
    // Connections are marked closing before their threads are ended, so send discards anything
    // still meant for them.
    for (std::uint32_t threadId : process.threads) {
        DeviceThread& thread = *processes_->thread(threadId);
        if (thread.state == DeviceThread::State::connected)
            if (Connection* open = connection(thread.connection))
                open->closing = true;
        threadEnded(thread);
    }
    std::vector<MutexTable::Grant> grants;
    mutexes_.processEnded(process.id, grants);
    deliverGrants(grants);
    wakeWaitersOn(WaitObjectKind::process, process.id);
    std::vector<HeldControl> finished;
    // Matching waits are moved out of processWaits_ before any reply is sent, so the list is
    // already consistent when replyToControl runs.
    std::erase_if(processWaits_, [&](const HeldControl& held) {
        if (held.processId != process.id)
            return false;
        finished.push_back(held);
        return true;
    });
    for (const auto& held : finished) {
        // Two kinds of control request share this list: WaitProcess gets the exit code, the others
        // only learn that the process is done.
        if (held.requestId == WaitProcess::id)
            replyToControl(held, ExitReply { {}, static_cast<std::int32_t>(process.exitCode) });
        else
            replyToControl(held, ControlDone {});
    }
}

} // namespace kv::devd
