#include "app/lockscreen/Layout.h"

#include "app/lockscreen/Scale.h"

namespace kv {

std::span<const LayoutRecord> LayoutPair::current() const
{
    return forOrientation(IsLandscape());
}

gfx::Rect toPixels(const LayoutRecord& record)
{
    return { ScaleX(record.x), ScaleY(record.y), ScaleX(record.x + record.width),
        ScaleY(record.y + record.height) };
}

} // namespace kv
