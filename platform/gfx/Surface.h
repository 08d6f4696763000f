#pragma once

// A view of 32-bit pixels that someone else owns: a bitmap's storage, the in-memory screen,
// or later a window's shared-memory surface. Copying the view never copies pixels.

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

#include <cstddef>

namespace kv::gfx {

class Surface {
public:
    Surface() = default;
    // stride is in pixels and may exceed width (a row of a foreign buffer can be padded).
    Surface(Pixel* pixels, int width, int height, int stride)
        : pixels_(pixels)
        , width_(width)
        , height_(height)
        , stride_(stride)
    {
    }

    Pixel* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    Rect bounds() const { return Rect { 0, 0, width_, height_ }; }
    bool valid() const { return pixels_ != nullptr && width_ > 0 && height_ > 0; }

    Pixel* row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel value) const { row(y)[x] = value; }

    // Fills the part of the rectangle that lies on the surface.
    void fill(const Rect& area, Pixel value) const;

private:
    Pixel* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

} // namespace kv::gfx
