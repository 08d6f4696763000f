/*
 * Keeps the state of two scroll bars and turns stylus input on them into scroll messages. The
 * style bits, held by the caller and passed in each time, decide which bars are shown: setInfo()
 * updates them, and area() derives from them the rectangles that painting, hit testing and
 * dragging share. A press starts in stylusDown(), which records the bar; moves and the release
 * then belong to that bar until stylusUp() clears it. Messages leave through the caller's sink.
 */
#include "platform/ui/WindowScrollBars.h"

#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

namespace {
    std::uint32_t styleBit(int bar)
    {
        return bar == scrollBarKind::vertical ? style::verticalScroll : style::horizontalScroll;
    }
    std::uint32_t messageOf(int bar)
    {
        return bar == scrollBarKind::vertical ? message::verticalScroll : message::horizontalScroll;
    }
} // namespace

ScrollBar* WindowScrollBars::bar(int which)
{
    return which == scrollBarKind::vertical  ? &vertical_
        : which == scrollBarKind::horizontal ? &horizontal_
                                             : nullptr;
}

const ScrollBar* WindowScrollBars::bar(int which) const
{
    return which == scrollBarKind::vertical  ? &vertical_
        : which == scrollBarKind::horizontal ? &horizontal_
                                             : nullptr;
}

int WindowScrollBars::setInfo(int which, const ScrollInfo& info, std::uint32_t& style)
{
    ScrollBar* target = bar(which);
    if (!target)
        return 0;
    const int position = target->setInfo(info);
    // The style bit is touched only when the mask names the range or the page, so setting the
    // position alone cannot show or hide a bar. With disableNoScroll an inert bar keeps the bit it
    // had.
    if (info.mask & (scrollInfoMask::range | scrollInfoMask::page)) {
        if (!target->inert())
            style |= styleBit(which);
        else if (!(info.mask & scrollInfoMask::disableNoScroll))
            style &= ~styleBit(which);
    }
    return position;
}

std::optional<ScrollInfo> WindowScrollBars::info(int which) const
{
    const ScrollBar* target = bar(which);
    if (!target)
        return std::nullopt;
    return target->info();
}

// With both bars shown, 13 pixels thick, in a whole of 0, 0, 240, 320, the vertical bar gets 227,
// 0, 240, 307 and the horizontal one 0, 307, 227, 320.
gfx::Rect WindowScrollBars::area(int which, const gfx::Rect& whole, std::uint32_t style)
{
    const bool vertical = style & style::verticalScroll, horizontal = style & style::horizontalScroll;
    const int width = systemMetric(metric::verticalScrollWidth);
    const int height = systemMetric(metric::horizontalScrollHeight);
    // Where both are shown the corner between them belongs to neither.
    if (which == scrollBarKind::vertical && vertical)
        return gfx::Rect { whole.right - width, whole.top, whole.right,
            whole.bottom - (horizontal ? height : 0) };
    if (which == scrollBarKind::horizontal && horizontal)
        return gfx::Rect { whole.left, whole.bottom - height, whole.right - (vertical ? width : 0),
            whole.bottom };
    return gfx::Rect {};
}

gfx::Rect WindowScrollBars::client(const gfx::Rect& whole, std::uint32_t style)
{
    gfx::Rect inside = whole;
    if (style & style::verticalScroll)
        inside.right -= systemMetric(metric::verticalScrollWidth);
    if (style & style::horizontalScroll)
        inside.bottom -= systemMetric(metric::horizontalScrollHeight);
    // A window smaller than its bars gets an empty client area, not one with its edges crossed.
    inside.right = std::max(inside.left, inside.right);
    inside.bottom = std::max(inside.top, inside.bottom);
    return inside;
}

void WindowScrollBars::paint(gfx::DeviceContext& context, const gfx::Rect& whole, std::uint32_t style) const
{
    vertical_.paint(context, area(scrollBarKind::vertical, whole, style));
    horizontal_.paint(context, area(scrollBarKind::horizontal, whole, style));
    if ((style & style::verticalScroll) && (style & style::horizontalScroll)) {
        // The corner starts at the horizontal bar's right end and the vertical bar's bottom: 227,
        // 307, 240, 320 with the sizes given at area().
        const gfx::Rect corner { area(scrollBarKind::horizontal, whole, style).right,
            area(scrollBarKind::vertical, whole, style).bottom, whole.right, whole.bottom };
        context.fillRect(corner, gfx::Brush::solid(systemColor(sysColor::buttonFace)));
    }
}

bool WindowScrollBars::routeStylus(
    std::uint32_t message, const gfx::Rect& whole, std::uint32_t style, gfx::Point point, const Sink& sink)
{
    switch (message) {
    case message::stylusDown:
        return stylusDown(whole, style, point, sink);
    case message::stylusMove:
        return stylusMove(whole, style, point, sink);
    case message::stylusUp:
        return stylusUp(sink);
    default:
        return false;
    }
}

bool WindowScrollBars::stylusDown(
    const gfx::Rect& whole, std::uint32_t style, gfx::Point point, const Sink& sink)
{
    for (int which : { scrollBarKind::vertical, scrollBarKind::horizontal }) {
        const gfx::Rect where = area(which, whole, style);
        if (!where.contains(point))
            continue;
        // Recorded before the hit test, so a press on a spot that yields no code still holds the
        // stylus until the release.
        pressed_ = which;
        const ScrollBar& target = *bar(which);
        if (const auto code = target.hitTest(where, point)) {
            if (*code == scrollCode::thumbTrack) {
                // A press on the thumb sends nothing yet. Its point and position become the base
                // for the moves, and trackPosition_ starts out equal, so a move that changes
                // nothing stays silent.
                drag_ = std::pair { point, target.position() };
                trackPosition_ = target.position();
            } else {
                sink(messageOf(which), *code, 0);
            }
        }
        return true;
    }
    return false;
}

bool WindowScrollBars::stylusMove(
    const gfx::Rect& whole, std::uint32_t style, gfx::Point point, const Sink& sink)
{
    if (!pressed_)
        return false;
    if (drag_) {
        // Worked out from where the drag began, not from the previous move, so rounding does not
        // add up from move to move.
        const int position = bar(*pressed_)->positionForDrag(
            area(*pressed_, whole, style), drag_->first, point, drag_->second);
        if (position != trackPosition_) {
            trackPosition_ = position;
            sink(messageOf(*pressed_), scrollCode::thumbTrack, position);
        }
    }
    return true;
}

bool WindowScrollBars::stylusUp(const Sink& sink)
{
    if (!pressed_)
        return false;
    // The bar is copied and the press cleared before the sink runs, so a handler that routes
    // another stylus message finds no press in progress. A drag from 10 to 25 ends with
    // thumbPosition 25, then endScroll 0.
    const int which = *pressed_;
    pressed_.reset();
    if (drag_) {
        drag_.reset();
        sink(messageOf(which), scrollCode::thumbPosition, trackPosition_);
    }
    sink(messageOf(which), scrollCode::endScroll, 0);
    return true;
}

} // namespace kv::ui
