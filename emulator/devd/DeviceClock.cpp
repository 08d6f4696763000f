#include "emulator/devd/DeviceClock.h"

#include <ctime>

namespace kv::devd {

DeviceClock::DeviceClock(ClockMode mode)
    : mode_(mode)
    , hostBoot_(std::chrono::steady_clock::now())
{
    if (mode_ == ClockMode::manual) {
        localAtBootMs_ = manualBootLocalTimeMs;
        return;
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    utcOffsetMs_ = static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
    localAtBootMs_ = utcMs + utcOffsetMs_;
}

std::uint64_t DeviceClock::now() const
{
    if (mode_ == ClockMode::manual)
        return manualNow_;
    const auto elapsed = std::chrono::steady_clock::now() - hostBoot_;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::int64_t DeviceClock::localTimeMs() const
{
    return localAtBootMs_ + static_cast<std::int64_t>(now()) + localAdjustMs_;
}

std::int64_t DeviceClock::systemTimeMs() const
{
    return localTimeMs() - utcOffsetMs_;
}

void DeviceClock::setLocalTime(std::int64_t localTimeMs)
{
    localAdjustMs_ = localTimeMs - localAtBootMs_ - static_cast<std::int64_t>(now());
}

DeviceClock::TimerId DeviceClock::schedule(std::uint64_t deadline, std::function<void()> action)
{
    const TimerId id = nextTimer_++;
    timers_.emplace(std::pair { deadline, id }, std::move(action));
    deadlines_.emplace(id, deadline);
    return id;
}

void DeviceClock::cancel(TimerId timer)
{
    auto found = deadlines_.find(timer);
    if (found == deadlines_.end())
        return;
    timers_.erase({ found->second, timer });
    deadlines_.erase(found);
}

std::optional<std::uint64_t> DeviceClock::nextDeadline() const
{
    if (timers_.empty())
        return std::nullopt;
    return timers_.begin()->first.first;
}

void DeviceClock::fireDue()
{
    const std::uint64_t current = now();
    while (!timers_.empty() && timers_.begin()->first.first <= current) {
        auto first = timers_.begin();
        auto action = std::move(first->second);
        deadlines_.erase(first->first.second);
        timers_.erase(first);
        action();
    }
}

void DeviceClock::jumpTo(std::uint64_t time)
{
    if (mode_ == ClockMode::manual && time > manualNow_)
        manualNow_ = time;
}

} // namespace kv::devd
