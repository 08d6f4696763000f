#pragma once

// A scroll bar as the handheld keeps one for a window or control: range, page and position
// (its scroll information), the geometry of arrows, track and thumb inside the bar's rectangle,
// what a tap on it means (line, page or thumb), and how it is drawn. The bar itself never moves
// the position: it tells its owner with the scroll message and the owner sets the position, as
// on the handheld.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <optional>

namespace kv::ui {

namespace message {
    inline constexpr std::uint32_t horizontalScroll = 0x0114;
    inline constexpr std::uint32_t verticalScroll = 0x0115;
} // namespace message

// The codes in the low word of a scroll message.
namespace scrollCode {
    inline constexpr std::uint32_t lineUp = 0;
    inline constexpr std::uint32_t lineDown = 1;
    inline constexpr std::uint32_t pageUp = 2;
    inline constexpr std::uint32_t pageDown = 3;
    inline constexpr std::uint32_t thumbPosition = 4;
    inline constexpr std::uint32_t thumbTrack = 5;
    inline constexpr std::uint32_t top = 6;
    inline constexpr std::uint32_t bottom = 7;
    inline constexpr std::uint32_t endScroll = 8;
} // namespace scrollCode

// Which bar a scroll call addresses.
namespace scrollBarKind {
    inline constexpr int horizontal = 0;
    inline constexpr int vertical = 1;
    inline constexpr int control = 2;
} // namespace scrollBarKind

namespace style {
    inline constexpr std::uint32_t horizontalScroll = 0x00100000;
    inline constexpr std::uint32_t verticalScroll = 0x00200000;
} // namespace style

// Which parts of the scroll information a call sets or reads.
namespace scrollInfoMask {
    inline constexpr std::uint32_t range = 0x0001;
    inline constexpr std::uint32_t page = 0x0002;
    inline constexpr std::uint32_t position = 0x0004;
    inline constexpr std::uint32_t disableNoScroll = 0x0008;
    inline constexpr std::uint32_t trackPosition = 0x0010;
    inline constexpr std::uint32_t all = range | page | position | trackPosition;
} // namespace scrollInfoMask

struct ScrollInfo {
    std::uint32_t mask = 0;
    int minimum = 0;
    int maximum = 0;
    unsigned page = 0;
    int position = 0;
    int trackPosition = 0;
};

class ScrollBar {
public:
    explicit ScrollBar(bool vertical)
        : vertical_(vertical)
    {
    }

    bool vertical() const { return vertical_; }
    // Sets the parts the mask names; the page and position are kept within the range as the
    // handheld keeps them. The position afterwards.
    int setInfo(const ScrollInfo& info);
    // Every part, mask all.
    ScrollInfo info() const;
    int position() const { return position_; }
    // The highest position the thumb can reach: maximum − page + 1 (or maximum without a page).
    int lastPosition() const;
    // Nothing to scroll: the range fits the page.
    bool inert() const;

    // The parts of a bar drawn in `area`: the two arrow buttons, and the thumb (empty when inert).
    gfx::Rect firstArrow(const gfx::Rect& area) const;
    gfx::Rect secondArrow(const gfx::Rect& area) const;
    gfx::Rect thumb(const gfx::Rect& area) const;

    // What a tap at `point` of the bar means: a line or page code, or thumbTrack on the thumb;
    // nullopt outside the bar or when inert.
    std::optional<std::uint32_t> hitTest(const gfx::Rect& area, gfx::Point point) const;
    // The position a thumb dragged to `point` stands for, from where it was taken (`grab`).
    int positionForDrag(const gfx::Rect& area, gfx::Point grab, gfx::Point point, int startPosition) const;

    void paint(gfx::DeviceContext& context, const gfx::Rect& area) const;

private:
    // The coordinate of a point along the bar.
    int along(gfx::Point point) const { return vertical_ ? point.y : point.x; }
    gfx::Rect trackArea(const gfx::Rect& area) const;
    int arrowLength(const gfx::Rect& area) const;

    bool vertical_;
    int minimum_ = 0;
    int maximum_ = 0;
    unsigned page_ = 0;
    int position_ = 0;
    int trackPosition_ = 0;
};

} // namespace kv::ui
