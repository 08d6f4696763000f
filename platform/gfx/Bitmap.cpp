/*
 * Builds bitmaps as shared, zero-filled pixel blocks and exposes them as surfaces. Copying goes
 * through the same creation step, so its size limit and null result apply there too. Drawing
 * through a surface changes what every handle to that bitmap sees.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <new>

namespace kv::gfx {

Bitmap Bitmap::create(int width, int height)
{
    // Widened before multiplying: 65536 x 65536 would overflow an int and could slip under the
    // limit.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels)
        return Bitmap {};
    try {
        auto data = std::make_shared<Data>();
        data->width = width;
        data->height = height;
        data->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        return Bitmap { std::move(data) };
    } catch (const std::bad_alloc&) {
        return Bitmap {};
    }
}

Bitmap Bitmap::copyOf(const Surface& source, const Rect& area)
{
    const Rect clipped = area.intersect(source.bounds());
    Bitmap copy = create(clipped.width(), clipped.height());
    if (!copy)
        return copy;
    const Surface target = copy.surface();
    for (int y = 0; y < clipped.height(); ++y)
        std::copy_n(source.row(clipped.top + y) + clipped.left, clipped.width(), target.row(y));
    return copy;
}

Surface Bitmap::surface() const
{
    if (!data_)
        return Surface {};
    // Rows are packed without padding, so the stride equals the width.
    return Surface { data_->pixels.data(), data_->width, data_->height, data_->width };
}

} // namespace kv::gfx
