/*
 * Turns a range, page and position into arrow, track and thumb rectangles, and turns stylus points
 * back into scroll codes or positions. Painting, hit testing and dragging compute their geometry
 * from the same helpers on each call and cache nothing, so a caller must pass the same bar
 * rectangle to all of them for taps to match what is drawn. Only setInfo changes the state;
 * hitTest and positionForDrag just report what the owner should apply.
 */
#include "platform/ui/ScrollBar.h"

#include "platform/gfx/Brush.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

namespace {

    gfx::Brush solid(std::uint32_t systemColorIndex)
    {
        return gfx::Brush::solid(systemColor(systemColorIndex));
    }

    // A small filled triangle pointing away from the bar's middle, centred in the arrow button.
    void drawArrowGlyph(gfx::DeviceContext& context, const gfx::Rect& button, bool vertical, bool towardsEnd)
    {
        // A 16-pixel button gives size 4: four rows of 1, 3, 5 and 7 pixels. The lower bound of 2
        // keeps a triangle visible on tiny buttons.
        const int size = std::max(2, std::min(button.width(), button.height()) / 4);
        const int centreX = button.left + button.width() / 2;
        const int centreY = button.top + button.height() / 2;
        const gfx::Brush ink = solid(sysColor::buttonText);
        for (int step = 0; step < size; ++step) {
            // Rows from the tip outwards: the tip is one pixel, each further row two wider.
            const int offset = towardsEnd ? size / 2 - step : step - size / 2;
            // A vertical bar stacks horizontal strips; a horizontal bar places vertical strips
            // side by side.
            if (vertical)
                context.fillRect(
                    gfx::Rect { centreX - step, centreY + offset, centreX + step + 1, centreY + offset + 1 },
                    ink);
            else
                context.fillRect(
                    gfx::Rect { centreX + offset, centreY - step, centreX + offset + 1, centreY + step + 1 },
                    ink);
        }
    }

    void drawButtonFace(gfx::DeviceContext& context, const gfx::Rect& area)
    {
        context.fillRect(area, solid(sysColor::buttonFace));
        context.frameRect(area, solid(sysColor::windowFrame));
    }

} // namespace

// The order matters: the page is limited by the new range, and the position by both. The limits
// apply even to parts the mask leaves out, so shrinking the range alone can also reduce the page
// and move the position.
int ScrollBar::setInfo(const ScrollInfo& info)
{
    if (info.mask & scrollInfoMask::range) {
        minimum_ = info.minimum;
        maximum_ = std::max(info.minimum, info.maximum);
    }
    if (info.mask & scrollInfoMask::page)
        page_ = info.page;
    // Both ends count, so 0 to 19 spans 20 positions; the subtraction is done in 64 bits because
    // the ends may lie far apart.
    const auto span = static_cast<unsigned>(static_cast<long long>(maximum_) - minimum_ + 1);
    page_ = std::min(page_, span);
    if (info.mask & scrollInfoMask::position)
        position_ = info.position;
    position_ = std::clamp(position_, minimum_, lastPosition());
    // The track position follows the position here; the value passed in info.trackPosition is not
    // used.
    trackPosition_ = position_;
    return position_;
}

ScrollInfo ScrollBar::info() const
{
    return ScrollInfo { scrollInfoMask::all, minimum_, maximum_, page_, position_, trackPosition_ };
}

int ScrollBar::lastPosition() const
{
    // Range 0 to 19 with a page of 8 ends at 12, where the last page shows 12 to 19. A page of 0
    // means no page size, so the maximum itself can be reached.
    const int last = page_ == 0 ? maximum_ : maximum_ - static_cast<int>(page_) + 1;
    return std::max(minimum_, last);
}

bool ScrollBar::inert() const
{
    // With range 0 to 19 and a page of 20 the last position is 0, so nothing can move.
    return lastPosition() <= minimum_;
}

int ScrollBar::arrowLength(const gfx::Rect& area) const
{
    const int length = vertical_ ? area.height() : area.width();
    const int thickness = vertical_ ? area.width() : area.height();
    // Arrow buttons are square until the bar is too short for two of them, then they share its
    // length: a bar 16 thick and 20 long gets arrows of 10 and no track.
    return std::min(thickness, length / 2);
}

gfx::Rect ScrollBar::firstArrow(const gfx::Rect& area) const
{
    const int arrow = arrowLength(area);
    return vertical_ ? gfx::Rect { area.left, area.top, area.right, area.top + arrow }
                     : gfx::Rect { area.left, area.top, area.left + arrow, area.bottom };
}

gfx::Rect ScrollBar::secondArrow(const gfx::Rect& area) const
{
    const int arrow = arrowLength(area);
    return vertical_ ? gfx::Rect { area.left, area.bottom - arrow, area.right, area.bottom }
                     : gfx::Rect { area.right - arrow, area.top, area.right, area.bottom };
}

gfx::Rect ScrollBar::trackArea(const gfx::Rect& area) const
{
    const int arrow = arrowLength(area);
    return vertical_ ? gfx::Rect { area.left, area.top + arrow, area.right, area.bottom - arrow }
                     : gfx::Rect { area.left + arrow, area.top, area.right - arrow, area.bottom };
}

// The length shows the page's share of the range and the offset the position's share of the free
// travel. For a vertical bar 16 wide and 100 high, with range 0 to 19, page 8 and position 6, the
// track is 68, the thumb 68 * 8 / 20 = 27, the travel 41 and the offset 41 * 6 / 12 = 20.
gfx::Rect ScrollBar::thumb(const gfx::Rect& area) const
{
    const gfx::Rect track = trackArea(area);
    const int trackLength = vertical_ ? track.height() : track.width();
    const int thickness = vertical_ ? area.width() : area.height();
    // No thumb when nothing scrolls or when the track is shorter than half the bar's thickness.
    if (inert() || trackLength < thickness / 2)
        return gfx::Rect {};
    const long long span = static_cast<long long>(maximum_) - minimum_ + 1;
    int thumbLength
        = page_ == 0 ? thickness : static_cast<int>(trackLength * static_cast<long long>(page_) / span);
    // Long ranges would shrink the thumb to almost nothing, so it keeps at least half the bar's
    // thickness. The inner min keeps the lower bound from exceeding the track length, as
    // std::clamp requires.
    thumbLength = std::clamp(thumbLength, std::min(thickness / 2, trackLength), trackLength);
    const long long travel = trackLength - thumbLength;
    // Dividing by the reachable positions rather than the whole range makes the thumb touch the
    // second arrow exactly at lastPosition().
    const int offset
        = static_cast<int>(travel * (position_ - minimum_) / std::max(1, lastPosition() - minimum_));
    return vertical_
        ? gfx::Rect { track.left, track.top + offset, track.right, track.top + offset + thumbLength }
        : gfx::Rect { track.left + offset, track.top, track.left + offset + thumbLength, track.bottom };
}

std::optional<std::uint32_t> ScrollBar::hitTest(const gfx::Rect& area, gfx::Point point) const
{
    // An inert bar takes no taps at all, not even on its arrows.
    if (!area.contains(point) || inert())
        return std::nullopt;
    if (firstArrow(area).contains(point))
        return scrollCode::lineUp;
    if (secondArrow(area).contains(point))
        return scrollCode::lineDown;
    const gfx::Rect grip = thumb(area);
    if (grip.contains(point))
        return scrollCode::thumbTrack;
    const int thumbStart = vertical_ ? grip.top : grip.left;
    // Arrows and thumb are ruled out by now, so the tap is on the track, and its side of the thumb
    // decides the page direction.
    return along(point) < thumbStart ? scrollCode::pageUp : scrollCode::pageDown;
}

// Works from the distance to the grab point and the position at that time, not from the current
// position. The owner can therefore apply each result during the drag without rounding errors
// adding up; only the thumb's length is used, and that does not depend on the position.
int ScrollBar::positionForDrag(
    const gfx::Rect& area, gfx::Point grab, gfx::Point point, int startPosition) const
{
    const gfx::Rect track = trackArea(area);
    const gfx::Rect grip = thumb(area);
    const int travel = (vertical_ ? track.height() - grip.height() : track.width() - grip.width());
    // A thumb that fills the track has no travel to divide by, so the position stays where the
    // drag began.
    if (travel <= 0)
        return startPosition;
    const long long moved = along(point) - along(grab);
    const long long positions = lastPosition() - minimum_;
    // Rounded to the nearest position, half away from zero.
    const long long scaled = moved * positions;
    // With 41 pixels of travel over 12 positions, a move of 10 gives (120 + 20) / 41 = 3, and a
    // move of -10 gives -3. Integer division truncates towards zero, so the half must be added
    // with the sign of the move.
    const long long delta = (scaled >= 0 ? scaled + travel / 2 : scaled - travel / 2) / travel;
    // The stylus may leave the bar during a drag, so the result is held to the reachable
    // positions.
    return static_cast<int>(std::clamp<long long>(startPosition + delta, minimum_, lastPosition()));
}

void ScrollBar::paint(gfx::DeviceContext& context, const gfx::Rect& area) const
{
    if (area.empty())
        return;
    context.fillRect(area, solid(sysColor::scrollBar));
    const gfx::Rect first = firstArrow(area);
    const gfx::Rect second = secondArrow(area);
    drawButtonFace(context, first);
    drawButtonFace(context, second);
    // An inert bar still shows its two buttons, but without arrow glyphs or a thumb.
    if (!inert()) {
        drawArrowGlyph(context, first, vertical_, false);
        drawArrowGlyph(context, second, vertical_, true);
        drawButtonFace(context, thumb(area));
    }
}

} // namespace kv::ui
