/*
 * Runs each window timer through a cycle of two states: pending on the device clock, then ready
 * for its thread to fetch. The clock callback marks the timer ready and wakes the thread, and take
 * turns the mark into a message and arms the next period. Killing a timer cancels its pending
 * callback and discards a ready mark that was not fetched.
 */
#include "emulator/devd/TimerTable.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

void TimerTable::arm(const Key& key, Timer& timer)
{
    // The callback captures the key and looks the timer up again, so it holds no reference to an
    // entry that may be gone by then.
    timer.pending = clock_.schedule(clock_.now() + timer.period, [this, key] {
        auto found = timers_.find(key);
        if (found == timers_.end())
            return;
        found->second.pending.reset();
        found->second.ready = true;
        wake_(found->second.threadId);
    });
}

bool TimerTable::set(
    std::uint32_t window, std::uint32_t threadId, std::uint32_t timerId, std::uint32_t milliseconds)
{
    // Removing the old timer first cancels its callback and frees its place, so a thread at the
    // limit of 1000 can still restart one of its own.
    kill(window, timerId);
    const auto running = std::count_if(
        timers_.begin(), timers_.end(), [&](const auto& entry) { return entry.second.threadId == threadId; });
    if (static_cast<std::size_t>(running) >= maxTimersPerThread)
        return false;
    const Key key { window, timerId };
    // A zero period would come due again at once and never let the thread settle.
    Timer& timer = timers_[key]
        = Timer { threadId, std::max<std::uint32_t>(milliseconds, 1), std::nullopt, false };
    arm(key, timer);
    return true;
}

bool TimerTable::kill(std::uint32_t window, std::uint32_t timerId)
{
    auto found = timers_.find({ window, timerId });
    if (found == timers_.end())
        return false;
    if (found->second.pending)
        clock_.cancel(*found->second.pending);
    timers_.erase(found);
    return true;
}

void TimerTable::killWindow(std::uint32_t window)
{
    // Keys sort by window and then timer id, so a window's timers lie together, starting at id 0.
    for (auto it = timers_.lower_bound({ window, 0 }); it != timers_.end() && it->first.first == window;) {
        if (it->second.pending)
            clock_.cancel(*it->second.pending);
        it = timers_.erase(it);
    }
}

std::optional<QueuedMessage> TimerTable::take(
    std::uint32_t threadId, const MessageFilter& filter, bool remove)
{
    // Goes in key order, so of several ready timers the one with the lowest window and timer id is
    // taken first.
    for (auto& [key, timer] : timers_) {
        if (!timer.ready || timer.threadId != threadId)
            continue;
        QueuedMessage message { key.first, kv::ui::message::timer, key.second, 0, 0, 0 };
        message.time = clock_.tickCount();
        if (!filter.accepts(message))
            continue;
        // A peek leaves the timer ready and unarmed. A removing fetch starts the period from now:
        // a 100 ms timer due at 1000 but fetched at 1350 comes due next at 1450.
        if (remove) {
            timer.ready = false;
            arm(key, timer);
        }
        return message;
    }
    return std::nullopt;
}

} // namespace kv::devd
