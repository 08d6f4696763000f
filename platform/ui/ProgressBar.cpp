/*
 * Keeps a position inside a minimum and maximum and paints it as a filled share of the client
 * area. Window messages and direct calls both end in setRange and setPosition, which clamp before
 * storing, so painting can rely on minimum_ <= position_ <= maximum_. Both return the state from
 * before the call, which onMessage passes on as the message's result.
 */
#include "platform/ui/ProgressBar.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

std::uint32_t ProgressBar::setRange(int minimum, int maximum)
{
    const std::uint32_t previous = makeLong(minimum_, maximum_);
    minimum_ = minimum;
    // A maximum below the minimum collapses onto it, as std::clamp on the next line needs ordered
    // bounds: setRange(50, 10) gives 50 to 50 and position 50.
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
    invalidate();
    return previous;
}

int ProgressBar::setPosition(int position)
{
    const int previous = position_;
    position_ = std::clamp(position, minimum_, maximum_);
    if (position_ != previous)
        invalidate();
    return previous;
}

void ProgressBar::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect area = clientRect();
    context.fillRect(area, gfx::Brush::solid(systemColor(sysColor::window)));
    const int border = systemMetric(metric::borderWidth);
    const gfx::Rect inner { area.left + border, area.top + border, area.right - border,
        area.bottom - border };
    const long long span = static_cast<long long>(maximum_) - minimum_;
    // Multiplied in 64 bits before dividing, so large ranges do not overflow: range 0 to 200,
    // position 50 and an inner width of 80 fill 20 pixels. An empty range fills nothing instead of
    // dividing by zero.
    const int filled = span > 0
        ? static_cast<int>(inner.width() * (static_cast<long long>(position_) - minimum_) / span)
        : 0;
    context.fillRect(gfx::Rect { inner.left, inner.top, inner.left + filled, inner.bottom },
        gfx::Brush::solid(systemColor(sysColor::highlight)));
    context.frameRect(area, gfx::Brush::solid(systemColor(sysColor::windowFrame)));
}

std::uint32_t ProgressBar::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::progressSetRange:
        // The masks keep both bounds within 0 to 65535; negative bounds need the 32-bit message
        // below.
        return setRange(lowWord(lParam) & 0xFFFF, highWord(lParam) & 0xFFFF);
    case message::progressSetRange32:
        return setRange(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
    case message::progressSetPosition:
        return static_cast<std::uint32_t>(setPosition(static_cast<std::int32_t>(wParam)));
    case message::progressDeltaPosition:
        // The step is signed: a wParam of 0xFFFFFFFB moves the position back by 5.
        return static_cast<std::uint32_t>(setPosition(position_ + static_cast<std::int32_t>(wParam)));
    case message::progressGetPosition:
        return static_cast<std::uint32_t>(position_);
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void ProgressBar::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    node.value = position_;
}

} // namespace kv::ui
