#pragma once

// Window timers on the device clock. A timer that comes due is only marked ready and its thread
// woken; the timer message is made when the thread fetches it, and the next period starts then,
// so a thread that falls behind gets one timer message, not a backlog.

#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/MessageQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kv::devd {

class TimerTable {
public:
    using Wake = std::function<void(std::uint32_t threadId)>;
    TimerTable(DeviceClock& clock, Wake wake)
        : clock_(clock)
        , wake_(std::move(wake))
    {
    }

    // Most timers one thread may run at once.
    static constexpr std::size_t maxTimersPerThread = 1000;

    // Starts a timer, or restarts it with the new period when the window already has one by this id;
    // false when the thread has too many.
    bool set(std::uint32_t window, std::uint32_t threadId, std::uint32_t timerId, std::uint32_t milliseconds);
    bool kill(std::uint32_t window, std::uint32_t timerId);
    void killWindow(std::uint32_t window);

    // The timer message for a thread's fetch, when one of its timers is ready.
    std::optional<QueuedMessage> take(std::uint32_t threadId, const MessageFilter& filter, bool remove);

private:
    struct Timer {
        std::uint32_t threadId = 0;
        std::uint32_t period = 0;
        std::optional<DeviceClock::TimerId> pending;
        bool ready = false;
    };
    using Key = std::pair<std::uint32_t, std::uint32_t>; // window, timer id
    void arm(const Key& key, Timer& timer);

    DeviceClock& clock_;
    Wake wake_;
    std::map<Key, Timer> timers_;
};

} // namespace kv::devd
