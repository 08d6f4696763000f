/*
 * Keeps one waiting request per thread id in a map. hold() files it and may set a timer; take(),
 * behind reply() and drop(), removes it and cancels a timer still set.
 */
#include "emulator/devd/HeldRequests.h"

namespace kv::devd {

HeldRequests::HeldRequests(DeviceClock& clock, Responder& responder)
    : clock_(clock)
    , responder_(responder)
{
}

Held HeldRequests::hold(const Caller& caller, HeldRequest details, std::optional<std::uint32_t> timeoutMs,
    std::function<void(std::uint32_t)> onTimeout)
{
    details.address = caller.address;
    const std::uint32_t threadId = caller.threadId;
    if (timeoutMs)
        details.timer = clock_.schedule(clock_.now() + *timeoutMs, [this, threadId, onTimeout] {
            auto found = held_.find(threadId);
            if (found == held_.end())
                return;
            // This timer has fired, so its id is cleared before onTimeout answers through take(),
            // which would otherwise cancel a spent timer.
            found->second.timer.reset();
            onTimeout(threadId);
        });
    held_[threadId] = details;
    return held;
}

HeldRequest* HeldRequests::find(std::uint32_t threadId)
{
    auto found = held_.find(threadId);
    return found == held_.end() ? nullptr : &found->second;
}

std::optional<ReplyAddress> HeldRequests::take(std::uint32_t threadId)
{
    auto found = held_.find(threadId);
    if (found == held_.end())
        return std::nullopt;
    // Copied first, because erasing the entry destroys the request it holds.
    const HeldRequest request = found->second;
    held_.erase(found);
    if (request.timer)
        clock_.cancel(*request.timer);
    return request.address;
}

} // namespace kv::devd
