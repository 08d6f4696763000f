/*
 * Queues clock advances and syncs and serves them from the front, so a later request sees the time
 * the earlier ones left behind. Each tick works until the queue is empty or the device is busy: it
 * checks that the threads are parked, fires the next deadline up to the front request's target,
 * then checks again, because the fired deadline may have woken a thread. Replies go out through
 * the responder after the handlers have returned held.
 */
#include "emulator/devd/Settler.h"

#include "emulator/devd/ProcessService.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

Settler::Settler(DeviceContext& device, ProcessService& processes, std::chrono::milliseconds timeout)
    : device_(device)
    , processes_(processes)
    , timeout_(timeout)
{
}

Answer<ControlDone> Settler::handle(const Caller& caller, const AdvanceClock& request)
{
    if (device_.clock.mode() != ClockMode::manual)
        return ControlDone { "advance needs the manual clock" };
    requests_.push_back(
        { caller.address, request.milliseconds, std::nullopt, std::chrono::steady_clock::now() });
    return held;
}

Answer<ControlDone> Settler::handle(const Caller& caller, const SyncDevice&)
{
    // A sync is an advance by 0: it waits for the device to settle and fires what is already due,
    // without moving time further.
    requests_.push_back({ caller.address, 0, std::nullopt, std::chrono::steady_clock::now() });
    return held;
}

bool Settler::settled(std::string& busy)
{
    ProcessTable& table = processes_.table();
    for (auto& entry : table.processes()) {
        const DeviceProcess& process = entry.second;
        if (!process.running)
            continue;
        bool anyLive = false;
        for (std::uint32_t threadId : process.threads) {
            const DeviceThread& thread = *table.thread(threadId);
            const auto name
                = [&] { return "thread " + std::to_string(threadId) + " of " + describeProcess(process); };
            if (thread.state == DeviceThread::State::starting) {
                busy = name() + " has not connected yet";
                return false;
            }
            if (thread.state == DeviceThread::State::connected) {
                anyLive = true;
                // Every held request is answered the moment it can be, so a held thread has
                // nothing deliverable. Requests that wait on queues must keep that promise too.
                if (!device_.held.holds(threadId)) {
                    busy = name() + " is running";
                    return false;
                }
            }
        }
        // A process still marked running with no starting or connected thread has not finished
        // ending, so the device is not settled yet.
        if (!anyLive) {
            busy = describeProcess(process) + " is ending";
            return false;
        }
    }
    return true;
}

void Settler::tick()
{
    DeviceClock& clock = device_.clock;
    while (!requests_.empty()) {
        TimeRequest& front = requests_.front();
        // Checked when the request comes up, after the advances queued before it have moved time.
        if (!front.target && !clock.canAdvanceBy(front.advanceBy)) {
            const ReplyAddress refused = front.address;
            const std::string reason = "cannot advance by " + std::to_string(front.advanceBy)
                + " ms: local time would pass the end of 9999";
            requests_.pop_front();
            device_.responder.reply(refused, ControlDone { reason });
            continue;
        }
        std::string busy;
        if (!settled(busy)) {
            // The wait is measured from the last fired deadline, or from queueing if none has
            // fired, so a long advance may take more than the timeout in total as long as it keeps
            // moving.
            if (std::chrono::steady_clock::now() - front.progress < timeout_)
                return;
            const std::string reason
                = "device did not settle within " + std::to_string(timeout_.count()) + " ms: " + busy;
            device_.log.write(clock.now(), reason);
            // The address is copied out first because pop_front destroys the request that front
            // refers to.
            const ReplyAddress failed = front.address;
            requests_.pop_front();
            device_.responder.reply(failed, ControlDone { reason });
            continue;
        }
        // Fixed once, so deadlines fired on the way do not push the goal out: at 1000 ms, an
        // advance by 500 aims at 1500 even after a stop at 1200.
        if (!front.target)
            front.target = clock.elapsed() + front.advanceBy;
        const std::uint64_t target = *front.target;
        // A deadline exactly at the target still fires before the reply. Time stops at each
        // deadline in turn, and the loop lets the device settle there before going on.
        if (const auto next = clock.nextDeadline(); next && *next <= target) {
            clock.jumpTo(*next);
            clock.fireDue();
            front.progress = std::chrono::steady_clock::now();
            continue;
        }
        clock.jumpTo(target);
        const ReplyAddress done = front.address;
        requests_.pop_front();
        device_.responder.reply(done, ControlDone {});
    }
}

std::optional<int> Settler::loopTimeoutMs() const
{
    // The settle watchdog needs a look now and then.
    if (requests_.empty())
        return std::nullopt;
    // In milliseconds: with a request waiting, the loop wakes at least this often, so a thread
    // that stays busy is noticed even when no message arrives.
    return 50;
}

void Settler::controlClientGone(std::uint64_t connection)
{
    // Dropping a half-served advance leaves the clock where its fired deadlines brought it.
    std::erase_if(
        requests_, [&](const TimeRequest& request) { return request.address.connection == connection; });
}

void Settler::stopping()
{
    for (const auto& request : requests_)
        device_.responder.reply(request.address, ControlDone { "device shut down" });
    requests_.clear();
}

} // namespace kv::devd
