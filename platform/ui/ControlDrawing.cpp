#include "platform/ui/ControlDrawing.h"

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

} // namespace kv::ui
