#pragma once

// The device's one clock. devd is the only reader of the host clock; everything timed on the
// device (tick count, wall time, sleeps, wait time-outs, message timers and wake-ups) comes from
// here. In manual mode time stands still until advanced.
//
// Two timelines run side by side. Elapsed time never stops; local (wall) time follows it. The
// tick count stops while the device is suspended, as the handheld's does, and so do the timers
// set on it (sleeps, time-outs, window timers). Wake-ups are set on local time and come due
// whether the device is awake or not.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kv::devd {

enum class ClockMode { real, manual };

class DeviceClock {
public:
    using TimerId = std::uint64_t;

    // Manual clocks start at a fixed wall time so runs are repeatable.
    static constexpr std::int64_t manualBootLocalTimeMs = 1199178000000; // 2008-01-01 09:00:00

    // The local times the device can show, 1601-01-01 to 9999-12-31 (milliseconds since 1970, as
    // if UTC). Keeping local time inside them keeps every sum of the two timelines from wrapping.
    static constexpr std::int64_t minLocalTimeMs = -11'644'473'600'000;
    static constexpr std::int64_t maxLocalTimeMs = 253'402'300'799'999;

    explicit DeviceClock(ClockMode mode);

    ClockMode mode() const { return mode_; }
    // Milliseconds since boot on the tick timeline: stands still while suspended.
    std::uint64_t now() const;
    std::uint32_t tickCount() const { return static_cast<std::uint32_t>(now()); }
    // Milliseconds since boot, asleep or not.
    std::uint64_t elapsed() const;
    std::int64_t localTimeMs() const;
    std::int64_t systemTimeMs() const;
    // False, changing nothing, for a time outside the device's range.
    bool setLocalTime(std::int64_t localTimeMs);
    // Whether time may move on by `milliseconds` without local time leaving the device's range.
    bool canAdvanceBy(std::uint64_t milliseconds) const;

    // Stops and restarts the tick timeline; repeated calls change nothing.
    void suspend();
    void resume();
    bool suspended() const { return suspendedAt_.has_value(); }

    // A timer on the tick timeline, at tick `deadline`.
    TimerId schedule(std::uint64_t deadline, std::function<void()> action);
    // A timer on local time, which fires while suspended too. A time past the device's range is
    // kept just past its end, where it never comes due.
    TimerId scheduleAtLocalTime(std::int64_t localTimeMs, std::function<void()> action);
    void cancel(TimerId timer);
    // When the next timer comes due, in elapsed time.
    std::optional<std::uint64_t> nextDeadline() const;
    // Runs every timer whose deadline has come, earliest first (ties in scheduling order).
    void fireDue();
    // Manual clock only: moves elapsed time forward to `time`, never back.
    void jumpTo(std::uint64_t time);

private:
    using Queue = std::map<std::pair<std::int64_t, TimerId>, std::function<void()>>;
    // Where the first timer of each queue falls in elapsed time; nullopt when the queue is empty
    // or stands still.
    std::optional<std::int64_t> tickFront() const;
    std::optional<std::int64_t> wallFront() const;

    ClockMode mode_;
    std::chrono::steady_clock::time_point hostBoot_;
    std::uint64_t manualNow_ = 0;
    std::int64_t localAtBootMs_ = 0;
    std::int64_t utcOffsetMs_ = 0;
    std::int64_t localAdjustMs_ = 0;
    std::uint64_t asleepMs_ = 0; // elapsed time spent suspended before the current suspension
    std::optional<std::uint64_t> suspendedAt_; // elapsed time the current suspension began
    TimerId nextTimer_ = 1;
    Queue tickTimers_; // keyed by tick deadline
    Queue wallTimers_; // keyed by local time
    std::map<TimerId, std::pair<Queue*, std::int64_t>> deadlines_;
};

} // namespace kv::devd
