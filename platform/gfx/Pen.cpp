/*
 * Each factory call allocates its own Data, so copies of one pen compare equal while two pens made
 * separately in the same colour do not.
 */
#include "platform/gfx/Pen.h"

namespace kv::gfx {

Pen Pen::solid(ColorRef color)
{
    auto data = std::make_shared<Data>();
    data->color = color & kPixelMask;
    return Pen { std::move(data) };
}

Pen Pen::none()
{
    auto data = std::make_shared<Data>();
    data->null = true;
    return Pen { std::move(data) };
}

} // namespace kv::gfx
