#pragma once

// Shapes the class library's controls draw that the drawing context has no call for.

#include "platform/gfx/Color.h"
#include "platform/gfx/DeviceContext.h"

namespace kv::ui {

// A circle by the midpoint rule, as an outline one pixel wide or as a disc.
void drawCircle(gfx::DeviceContext& context, gfx::Point centre, int radius, gfx::ColorRef color, bool filled);

} // namespace kv::ui
