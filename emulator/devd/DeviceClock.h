#pragma once

// The device's one clock. devd is the only reader of the host clock; everything timed on the
// device (tick count, wall time, sleeps, wait time-outs, later message timers and wake-ups)
// comes from here. In manual mode time stands still until advanced.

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

    explicit DeviceClock(ClockMode mode);

    ClockMode mode() const { return mode_; }
    std::uint64_t now() const; // milliseconds since boot
    std::uint32_t tickCount() const { return static_cast<std::uint32_t>(now()); }
    std::int64_t localTimeMs() const;
    std::int64_t systemTimeMs() const;
    void setLocalTime(std::int64_t localTimeMs);

    TimerId schedule(std::uint64_t deadline, std::function<void()> action);
    void cancel(TimerId timer);
    std::optional<std::uint64_t> nextDeadline() const;
    // Runs every timer whose deadline has come, earliest first (ties in scheduling order).
    void fireDue();
    // Manual clock only: moves time forward to `time`, never back.
    void jumpTo(std::uint64_t time);

private:
    ClockMode mode_;
    std::chrono::steady_clock::time_point hostBoot_;
    std::uint64_t manualNow_ = 0;
    std::int64_t localAtBootMs_ = 0;
    std::int64_t utcOffsetMs_ = 0;
    std::int64_t localAdjustMs_ = 0;
    TimerId nextTimer_ = 1;
    std::map<std::pair<std::uint64_t, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, std::uint64_t> deadlines_;
};

} // namespace kv::devd
