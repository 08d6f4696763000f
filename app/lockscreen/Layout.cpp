/*
 * Picks the layout table for the screen's present orientation and turns logical rectangles into
 * pixels by scaling each of their four edges.
 */
#include "app/lockscreen/Layout.h"

#include "app/lockscreen/Scale.h"

namespace kv {

std::span<const LayoutRecord> LayoutPair::current() const
{
    return forOrientation(IsLandscape());
}

gfx::Rect toPixels(const LayoutRecord& record)
{
    return toPixels(gfx::Rect::fromSize(record.x, record.y, record.width, record.height));
}

gfx::Rect toPixels(const gfx::Rect& logical)
{
    return { ScaleX(logical.left), ScaleY(logical.top), ScaleX(logical.right), ScaleY(logical.bottom) };
}

} // namespace kv
