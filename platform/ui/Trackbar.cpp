/*
 * Turns stylus and key input into positions within a range, draws the thumb at the matching place
 * and reports each move to the parent. Geometry is computed from the client area whenever it is
 * needed: thumbRect maps a position to pixels and positionAt maps pixels back. User input goes
 * through moveTo, which clamps, repaints and notifies, while the setters only clamp and repaint. A
 * drag or a page press leaves a mark behind, so that the lift knows which closing codes to send.
 */
#include "platform/ui/Trackbar.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

bool Trackbar::vertical() const
{
    return (style() & style::trackbarVertical) != 0;
}

void Trackbar::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum collapses the range, so (10, 5) becomes 10 to 10. This also
    // keeps the bounds in the order std::clamp requires.
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
    invalidate();
}

void Trackbar::setPosition(int position)
{
    position_ = std::clamp(position, minimum_, maximum_);
    invalidate();
}

int Trackbar::setLineSize(int size)
{
    return std::exchange(lineSize_, size);
}

int Trackbar::setPageSize(int size)
{
    return std::exchange(pageSize_, size);
}

int Trackbar::thumbThickness() const
{
    return systemMetric(metric::horizontalThumbWidth);
}

// Half a thumb plus the edge, so that the thumb stays inside the control at both ends. A thumb of
// 13 and an edge of 2 give 6 + 2 = 8.
int Trackbar::travelStart() const
{
    return thumbThickness() / 2 + systemMetric(metric::edgeWidth);
}

int Trackbar::travelLength() const
{
    const gfx::Rect area = clientRect();
    const int length = vertical() ? area.height() : area.width();
    // The margin is taken off both ends: a width of 116 with a start of 8 leaves 100. A control
    // too short for its thumb gets 0, not a negative length.
    return std::max(0, length - 2 * travelStart());
}

gfx::Rect Trackbar::thumbRect() const
{
    // Widened first, because the distance between two ints can exceed an int. An empty range puts
    // the thumb at the start instead of dividing by zero.
    const long long span = static_cast<long long>(maximum_) - minimum_;
    const int centre = travelStart()
        + (span > 0 ? static_cast<int>(travelLength() * (static_cast<long long>(position_) - minimum_) / span)
                    : 0);
    const int half = thumbThickness() / 2;
    const gfx::Rect area = clientRect();
    const int edge = systemMetric(metric::edgeWidth);
    // The far side is the near side plus the full thickness, so an odd thickness keeps its last
    // pixel: centre 48 and thickness 13 give 42 to 55.
    return vertical()
        ? gfx::Rect { area.left + edge, centre - half, area.right - edge, centre - half + thumbThickness() }
        : gfx::Rect { centre - half, area.top + edge, centre - half + thumbThickness(), area.bottom - edge };
}

int Trackbar::positionAt(int along) const
{
    const int length = travelLength();
    // With no room to travel there is one possible answer, and the division below would fail.
    if (length <= 0)
        return minimum_;
    const long long span = static_cast<long long>(maximum_) - minimum_;
    const long long offset = std::clamp(along - travelStart(), 0, length);
    // Half the length is added to round to the nearest position. With length 100 and range 0 to
    // 10, offset 34 gives 390 / 100 = 3 and offset 35 gives 400 / 100 = 4.
    return minimum_ + static_cast<int>((offset * span + length / 2) / length);
}

void Trackbar::tellParent(std::uint32_t code)
{
    if (!parent())
        return;
    const bool thumb = code == scrollCode::thumbTrack || code == scrollCode::thumbPosition;
    // Only the two thumb codes carry the position; for the others the parent has to ask for it.
    const std::uint32_t wParam = thumb ? makeLong(static_cast<int>(code), position_) : code;
    parent()->handleMessage(vertical() ? message::verticalScroll : message::horizontalScroll, wParam, id());
}

void Trackbar::moveTo(int position, std::uint32_t code)
{
    const int clamped = std::clamp(position, minimum_, maximum_);
    if (clamped != position_) {
        position_ = clamped;
        invalidate();
    }
    // Told even when clamping left the position as it was, for instance on a page beyond the end.
    tellParent(code);
}

void Trackbar::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect area = clientRect();
    context.fillRect(area, requestColor(message::colorStatic, context));
    const int start = travelStart();
    const int thickness = std::max(2, systemMetric(metric::edgeWidth) * 2);
    // The channel covers just the stretch the thumb's centre can reach, so at either end the thumb
    // overhangs it by about half. The thumb is drawn later and covers it.
    const gfx::Rect channel = vertical()
        ? gfx::Rect { area.width() / 2 - thickness / 2, start, area.width() / 2 - thickness / 2 + thickness,
              start + travelLength() }
        : gfx::Rect { start, area.height() / 2 - thickness / 2, start + travelLength(),
              area.height() / 2 - thickness / 2 + thickness };
    context.fillRect(channel, gfx::Brush::solid(systemColor(sysColor::window)));
    context.frameRect(channel, gfx::Brush::solid(systemColor(sysColor::buttonShadow)));
    const gfx::Rect thumb = thumbRect();
    context.fillRect(
        thumb, gfx::Brush::solid(systemColor(isEnabled() ? sysColor::buttonFace : sysColor::light3d)));
    context.frameRect(thumb, gfx::Brush::solid(systemColor(sysColor::windowFrame)));
}

void Trackbar::onStylusDown(int x, int y)
{
    const int along = vertical() ? y : x;
    const gfx::Rect thumb = thumbRect();
    if (thumb.contains({ x, y })) {
        // Remembering where the thumb was grabbed keeps it from jumping under the stylus. With the
        // thumb at 42 to 55 the centre is 48, so a grab at 51 stores 3, and a move to 61 is then
        // read as 58.
        const int centre = vertical() ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        dragOffset_ = along - centre;
        return;
    }
    const int thumbStart = vertical() ? thumb.top : thumb.left;
    // One press moves one page. The flag makes the lift send the end code; moves in between do
    // nothing, as no drag offset is set.
    paging_ = true;
    if (along < thumbStart)
        moveTo(position_ - pageSize_, scrollCode::pageUp);
    else
        moveTo(position_ + pageSize_, scrollCode::pageDown);
}

void Trackbar::onStylusMove(int x, int y)
{
    if (dragOffset_)
        moveTo(positionAt((vertical() ? y : x) - *dragOffset_), scrollCode::thumbTrack);
}

void Trackbar::onStylusUp(int, int)
{
    if (dragOffset_) {
        // Cleared before the parent is told, so its handler finds the drag over. The final
        // position goes out before the end code.
        dragOffset_.reset();
        tellParent(scrollCode::thumbPosition);
        tellParent(scrollCode::endScroll);
    } else if (paging_) {
        paging_ = false;
        tellParent(scrollCode::endScroll);
    }
}

bool Trackbar::wantsKey(std::uint32_t key) const
{
    return key == key::left || key == key::right || key == key::up || key == key::down;
}

void Trackbar::onKeyDown(std::uint32_t key)
{
    // Left and up lower the position and right and down raise it, whichever way the bar runs.
    if (key == key::left || key == key::up)
        moveTo(position_ - lineSize_, scrollCode::lineUp);
    else if (key == key::right || key == key::down)
        moveTo(position_ + lineSize_, scrollCode::lineDown);
}

void Trackbar::onKeyUp(std::uint32_t key)
{
    // The key's release ends the move, so a key that repeats while held sends many line codes but
    // one end code.
    if (wantsKey(key))
        tellParent(scrollCode::endScroll);
}

std::uint32_t Trackbar::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::trackbarGetPosition:
        return static_cast<std::uint32_t>(position_);
    case message::trackbarGetMinimum:
        return static_cast<std::uint32_t>(minimum_);
    case message::trackbarGetMaximum:
        return static_cast<std::uint32_t>(maximum_);
    case message::trackbarSetPosition:
        // Read as signed so that negative positions survive: 0xFFFFFFFF becomes -1 and is then
        // clamped to the range.
        setPosition(static_cast<std::int32_t>(lParam));
        return 0;
    case message::trackbarSetRange:
        setRange(lowWord(lParam), highWord(lParam));
        return 0;
    case message::trackbarSetPageSize:
        return static_cast<std::uint32_t>(setPageSize(static_cast<std::int32_t>(lParam)));
    case message::trackbarGetPageSize:
        return static_cast<std::uint32_t>(pageSize_);
    case message::trackbarSetLineSize:
        return static_cast<std::uint32_t>(setLineSize(static_cast<std::int32_t>(lParam)));
    case message::trackbarGetLineSize:
        return static_cast<std::uint32_t>(lineSize_);
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void Trackbar::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    node.value = position_;
}

} // namespace kv::ui
