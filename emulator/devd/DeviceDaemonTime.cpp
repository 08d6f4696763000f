// Settling the device and moving its manual clock deadline by deadline.

#include "emulator/devd/DeviceDaemon.h"

#include "emulator/devd/DeviceDaemonReplies.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

bool DeviceDaemon::parked(std::uint32_t threadId) const
{
    // Every held request is answered the moment it can be, so a held thread has nothing
    // deliverable. Requests that wait on queues (messages) must keep that promise too.
    return heldRequests_.count(threadId) != 0;
}

// True when each running process has at least one connected thread, none still starting, and all
// connected ones parked. Otherwise busy describes the first obstacle found, which driveTime puts
// into its time-out message.
bool DeviceDaemon::settled(std::string& busy)
{
    for (auto& entry : processes_->processes()) {
        const DeviceProcess& process = entry.second;
        if (!process.running)
            continue;
        bool anyLive = false;
        for (std::uint32_t threadId : process.threads) {
            const DeviceThread& thread = *processes_->thread(threadId);
            const auto name
                = [&] { return "thread " + std::to_string(threadId) + " of " + describeProcess(process); };
            if (thread.state == DeviceThread::State::starting) {
                busy = name() + " has not connected yet";
                return false;
            }
            if (thread.state == DeviceThread::State::connected) {
                anyLive = true;
                if (!parked(threadId)) {
                    busy = name() + " is running";
                    return false;
                }
            }
        }
        // A process still marked running whose threads have all ended, or that has none, is
        // between states, so time must not move yet.
        if (!anyLive) {
            busy = describeProcess(process) + " is ending";
            return false;
        }
    }
    return true;
}

// Serves the queued time requests in order, moving the clock only while the device is settled.
// With the clock at 1000, an advance of 500 and a deadline at 1200, it jumps to 1200, fires, waits
// until the device settles again, then jumps to 1500 and replies.
void DeviceDaemon::driveTime()
{
    while (!timeRequests_.empty()) {
        HeldControl& front = timeRequests_.front();
        std::string busy;
        if (!settled(busy)) {
            // Returning keeps the request at the front for the next call; loopTimeoutMs makes the
            // loop wake often enough to notice when the limit passes.
            if (std::chrono::steady_clock::now() - front.progress < options_.settleTimeout)
                return;
            const std::string reason = "device did not settle within "
                + std::to_string(options_.settleTimeout.count()) + " ms: " + busy;
            log_->write(clock_.now(), reason);
            // front refers into the queue, so the request is copied before pop_front destroys it.
            const HeldControl failed = front;
            timeRequests_.pop_front();
            replyToControl(failed, ControlDone { reason });
            continue;
        }
        // Fixed once, on the first settled pass. Later passes must not add advanceBy again to a
        // clock that has already moved.
        if (!front.target)
            front.target = clock_.now() + front.advanceBy;
        const std::uint64_t target = *front.target;
        if (const auto next = clock_.nextDeadline(); next && *next <= target) {
            clock_.jumpTo(*next);
            clock_.fireDue();
            // Each fired deadline restarts the watchdog, so settleTimeout limits one settling step
            // and not the whole advance.
            front.progress = std::chrono::steady_clock::now();
            continue;
        }
        clock_.jumpTo(target);
        const HeldControl done = front;
        timeRequests_.pop_front();
        replyToControl(done, ControlDone {});
    }
}

// Milliseconds the loop may sleep, or -1 when nothing here needs a wake-up. With a time request
// queued and a real-clock deadline 30 ms away, the result is min(50, 30) = 30.
int DeviceDaemon::loopTimeoutMs() const
{
    int timeout = -1;
    if (!timeRequests_.empty() || !treeQueries_.empty())
        timeout = 50; // the settle watchdog and unanswered window-tree questions need a look now and then
    if (const auto deadline = clock_.nextDeadline(); deadline && clock_.mode() == ClockMode::real) {
        const std::uint64_t now = clock_.now();
        // An overdue deadline gives 0, which also avoids an unsigned underflow. The cap of 60000
        // keeps the cast within int; a longer wait just takes several rounds.
        const int untilDeadline
            = *deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*deadline - now, 60000));
        timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    return timeout;
}

} // namespace kv::devd
