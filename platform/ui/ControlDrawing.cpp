/*
 * Draws circles pixel by pixel and check boxes from a fill, a frame and pen strokes, straight into
 * the caller's context. The functions keep no state between calls, and the check box puts back the
 * pen it found.
 */
#include "platform/ui/ControlDrawing.h"

#include <algorithm>

namespace kv::ui {

void drawCircle(gfx::DeviceContext& context, gfx::Point centre, int radius, gfx::ColorRef color, bool filled)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int distance = dx * dx + dy * dy;
            const bool inside = distance <= radius * radius + radius;
            const bool rim = inside && distance >= (radius - 1) * (radius - 1) + (radius - 1);
            if (filled ? inside : rim)
                context.setPixel(centre.x + dx, centre.y + dy, color);
        }
}

void drawCheckBox(gfx::DeviceContext& context, const gfx::Rect& box, std::uint32_t state, gfx::ColorRef ink)
{
    constexpr std::uint32_t indeterminate = 2;
    const gfx::ColorRef fill
        = state == indeterminate ? gfx::rgb(0xC0, 0xC0, 0xC0) : gfx::rgb(0xFF, 0xFF, 0xFF);
    context.fillRect(box, gfx::Brush::solid(fill));
    context.frameRect(box, gfx::Brush::solid(ink));
    if (state == 0)
        return;
    // A tick from the left middle down to the lower third and up to the top right.
    const gfx::Pen pen = gfx::Pen::solid(ink);
    const gfx::Pen previous = context.selectPen(pen);
    const int size = box.width();
    // Tick margin and stroke count grow with the box: a 16-pixel box gets an inset of 3 and two
    // strokes, one pixel apart downwards. The minimums keep a tick visible in tiny boxes.
    const int inset = std::max(2, size / 5);
    for (int thickness = 0; thickness < std::max(1, size / 8); ++thickness) {
        context.moveTo({ box.left + inset, box.top + size / 2 + thickness });
        context.lineTo({ box.left + size / 2 - 1, box.bottom - inset + thickness });
        context.lineTo({ box.right - inset, box.top + inset + thickness });
    }
    context.selectPen(previous);
}

} // namespace kv::ui
