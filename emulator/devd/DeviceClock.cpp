/*
 * Derives tick, local and system time from one elapsed counter, which is the host's steady clock
 * or, in manual mode, a number that jumpTo raises. asleepMs_ and suspendedAt_ hold the tick count
 * back, while localAtBootMs_ and localAdjustMs_ place local time. Timers wait in two ordered maps,
 * whose first keys tickFront and wallFront convert to elapsed time so they can be compared.
 * nextDeadline tells when fireDue next has something to run.
 */
#include "emulator/devd/DeviceClock.h"

#include <algorithm>
#include <ctime>

namespace kv::devd {

DeviceClock::DeviceClock(ClockMode mode)
    : mode_(mode)
    , hostBoot_(std::chrono::steady_clock::now())
{
    if (mode_ == ClockMode::manual) {
        // The UTC offset stays 0 here, so system time equals local time on a manual clock.
        localAtBootMs_ = manualBootLocalTimeMs;
        return;
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    // Read once, at start: an hour east of UTC gives 3600 s, kept as 3600000 ms. A later change of
    // the host's offset is not followed.
    utcOffsetMs_ = static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
    localAtBootMs_ = utcMs + utcOffsetMs_;
}

std::uint64_t DeviceClock::elapsed() const
{
    if (mode_ == ClockMode::manual)
        return manualNow_;
    const auto sinceBoot = std::chrono::steady_clock::now() - hostBoot_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

std::uint64_t DeviceClock::now() const
{
    // Suspended at 1000 and resumed at 4000, asleepMs_ is 3000, so at elapsed 5000 the tick time
    // is 2000.
    return (suspendedAt_ ? *suspendedAt_ : elapsed()) - asleepMs_;
}

std::int64_t DeviceClock::localTimeMs() const
{
    return localAtBootMs_ + static_cast<std::int64_t>(elapsed()) + localAdjustMs_;
}

std::int64_t DeviceClock::systemTimeMs() const
{
    return localTimeMs() - utcOffsetMs_;
}

bool DeviceClock::setLocalTime(std::int64_t localTimeMs)
{
    if (localTimeMs < minLocalTimeMs || localTimeMs > maxLocalTimeMs)
        return false;
    // Solves localTimeMs() for the adjustment. wallFront uses it too, so setting the time ahead
    // brings wake-ups closer.
    localAdjustMs_ = localTimeMs - localAtBootMs_ - static_cast<std::int64_t>(elapsed());
    return true;
}

bool DeviceClock::canAdvanceBy(std::uint64_t milliseconds) const
{
    // Compares with the room left instead of adding, which a huge argument could overflow.
    return milliseconds <= static_cast<std::uint64_t>(maxLocalTimeMs - localTimeMs());
}

void DeviceClock::suspend()
{
    if (!suspendedAt_)
        suspendedAt_ = elapsed();
}

void DeviceClock::resume()
{
    if (!suspendedAt_)
        return;
    asleepMs_ += elapsed() - *suspendedAt_;
    suspendedAt_.reset();
}

DeviceClock::TimerId DeviceClock::schedule(std::uint64_t deadline, std::function<void()> action)
{
    // Ids only grow, which keeps keys unique and puts timers with equal deadlines in scheduling
    // order.
    const TimerId id = nextTimer_++;
    const auto key = static_cast<std::int64_t>(deadline);
    tickTimers_.emplace(std::pair { key, id }, std::move(action));
    deadlines_.emplace(id, std::pair { &tickTimers_, key });
    return id;
}

DeviceClock::TimerId DeviceClock::scheduleAtLocalTime(std::int64_t localTimeMs, std::function<void()> action)
{
    const TimerId id = nextTimer_++;
    const std::int64_t kept = std::clamp(localTimeMs, minLocalTimeMs, maxLocalTimeMs + 1);
    wallTimers_.emplace(std::pair { kept, id }, std::move(action));
    deadlines_.emplace(id, std::pair { &wallTimers_, kept });
    return id;
}

void DeviceClock::cancel(TimerId timer)
{
    auto found = deadlines_.find(timer);
    // A timer that has fired is no longer in deadlines_, so cancelling it does nothing.
    if (found == deadlines_.end())
        return;
    found->second.first->erase({ found->second.second, timer });
    deadlines_.erase(found);
}

std::optional<std::int64_t> DeviceClock::tickFront() const
{
    if (tickTimers_.empty() || suspendedAt_)
        return std::nullopt;
    // Tick deadline 2500 after 3000 ms asleep falls at elapsed 5500.
    return tickTimers_.begin()->first.first + static_cast<std::int64_t>(asleepMs_);
}

std::optional<std::int64_t> DeviceClock::wallFront() const
{
    if (wallTimers_.empty())
        return std::nullopt;
    return wallTimers_.begin()->first.first - localAtBootMs_ - localAdjustMs_;
}

std::optional<std::uint64_t> DeviceClock::nextDeadline() const
{
    const auto tick = tickFront();
    const auto wall = wallFront();
    if (!tick && !wall)
        return std::nullopt;
    // A missing side takes the other's value, so min then compares equal numbers.
    const std::int64_t earliest = std::min(tick.value_or(wall.value_or(0)), wall.value_or(tick.value_or(0)));
    // A local time before boot gives a negative value, reported as 0, meaning due now.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(earliest, 0));
}

void DeviceClock::fireDue()
{
    for (;;) {
        // Everything is worked out anew each round, as an action may add or cancel timers or set
        // the time.
        const auto current = static_cast<std::int64_t>(elapsed());
        const auto tick = tickFront();
        const auto wall = wallFront();
        const bool tickDue = tick && *tick <= current;
        const bool wallDue = wall && *wall <= current;
        if (!tickDue && !wallDue)
            return;
        Queue& queue = tickDue && (!wallDue || *tick <= *wall) ? tickTimers_ : wallTimers_;
        auto first = queue.begin();
        // Moved out and erased before it runs, so the action can change the queues freely.
        auto action = std::move(first->second);
        deadlines_.erase(first->first.second);
        queue.erase(first);
        action();
    }
}

void DeviceClock::jumpTo(std::uint64_t time)
{
    if (mode_ == ClockMode::manual && time > manualNow_)
        manualNow_ = time;
}

} // namespace kv::devd
