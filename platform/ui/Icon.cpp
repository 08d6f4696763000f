/*
 * Draws an icon by stretching its whole image over the target rectangle, leaving out the key
 * colour.
 */
#include "platform/ui/Icon.h"

namespace kv::ui {

bool Icon::draw(gfx::DeviceContext& context, const gfx::Rect& target) const
{
    if (!image)
        return false;
    return context.transparentBlt(target.left, target.top, target.width(), target.height(), image, 0, 0,
        image.width(), image.height(), keyColor);
}

} // namespace kv::ui
