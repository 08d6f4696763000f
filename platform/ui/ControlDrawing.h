#pragma once

// Shapes the class library's controls draw that the drawing context has no call for.

#include "platform/gfx/Color.h"
#include "platform/gfx/DeviceContext.h"

#include <cstdint>

namespace kv::ui {

// A circle by the midpoint rule, as an outline one pixel wide or as a disc.
void drawCircle(gfx::DeviceContext& context, gfx::Point centre, int radius, gfx::ColorRef color, bool filled);
// A check box in `box`: white (grey when indeterminate) with a frame, ticked unless unchecked.
// `state` is 0 unchecked, 1 checked, 2 indeterminate.
void drawCheckBox(gfx::DeviceContext& context, const gfx::Rect& box, std::uint32_t state, gfx::ColorRef ink);

} // namespace kv::ui
