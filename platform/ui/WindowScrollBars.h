#pragma once

// The scroll bars of a window or control with the scroll-bar styles: the vertical one along its
// right edge, the horizontal one along its bottom, taken off its client area while shown. Setting
// scroll information shows a bar when its range goes beyond its page and hides it when not
// (unless told to keep it, disabled); the style bits say which are shown, as on the handheld. A
// tap on a bar becomes the window's own scroll message (line, page, thumb tracking and position,
// then the end code); the window sets the position itself.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/ScrollBar.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace kv::ui {

class WindowScrollBars {
public:
    // Sends a scroll message (horizontal or vertical) with its code and thumb position.
    using Sink = std::function<void(std::uint32_t message, std::uint32_t code, int position)>;

    // Sets the parts the mask names and updates the style's bit for that bar; the new position.
    int setInfo(int bar, const ScrollInfo& info, std::uint32_t& style);
    std::optional<ScrollInfo> info(int bar) const;

    // Where a shown bar lies in `whole` (the window's own rectangle from 0, 0); empty when hidden.
    static gfx::Rect area(int bar, const gfx::Rect& whole, std::uint32_t style);
    // `whole` without the shown bars.
    static gfx::Rect client(const gfx::Rect& whole, std::uint32_t style);

    void paint(gfx::DeviceContext& context, const gfx::Rect& whole, std::uint32_t style) const;

    // A stylus message at `point` of the window: true when a bar takes it (a tap that began on a
    // bar keeps the stylus to the end).
    bool routeStylus(std::uint32_t message, const gfx::Rect& whole, std::uint32_t style, gfx::Point point,
        const Sink& sink);

private:
    bool stylusDown(const gfx::Rect& whole, std::uint32_t style, gfx::Point point, const Sink& sink);
    bool stylusMove(const gfx::Rect& whole, std::uint32_t style, gfx::Point point, const Sink& sink);
    bool stylusUp(const Sink& sink);
    ScrollBar* bar(int which);
    const ScrollBar* bar(int which) const;

    ScrollBar horizontal_ { false };
    ScrollBar vertical_ { true };
    // The bar the stylus went down on, and for a thumb drag where it was taken and the position then.
    std::optional<int> pressed_;
    std::optional<std::pair<gfx::Point, int>> drag_;
    int trackPosition_ = 0;
};

} // namespace kv::ui
