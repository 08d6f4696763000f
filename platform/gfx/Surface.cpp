/*
 * Clips the area to the surface, then fills row by row through row(), so padding between width and
 * stride stays untouched.
 */
#include "platform/gfx/Surface.h"

#include <algorithm>

namespace kv::gfx {

void Surface::fill(const Rect& area, Pixel value) const
{
    const Rect clipped = area.intersect(bounds());
    for (int y = clipped.top; y < clipped.bottom; ++y)
        std::fill_n(row(y) + clipped.left, clipped.width(), value);
}

} // namespace kv::gfx
