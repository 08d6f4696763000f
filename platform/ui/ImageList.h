#pragma once

// A list of equally sized images drawn by index, with one key colour left out when drawn: the
// small icons of list and tree views, header sort arrows and tool bar buttons. Images come from a
// strip (a bitmap of cells side by side) or one by one.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"

#include <optional>
#include <vector>

namespace kv::ui {

class ImageList {
public:
    ImageList() = default;
    ImageList(gfx::Size imageSize, std::optional<gfx::ColorRef> keyColor)
        : imageSize_(imageSize)
        , keyColor_(keyColor)
    {
    }

    gfx::Size imageSize() const { return imageSize_; }
    int count() const { return static_cast<int>(images_.size()); }

    // Cuts the strip into cells of the image size, left to right; a last partial cell is dropped.
    // The index of the first image added, or -1 when the strip holds none.
    int addStrip(const gfx::Bitmap& strip);
    // One image, scaled to the image size; its index, or -1 for the null bitmap.
    int add(const gfx::Bitmap& image);

    // Draws image `index` with its top-left at (x, y), scaled to `size` when given; false for an
    // index that is not in the list.
    bool draw(
        gfx::DeviceContext& context, int index, gfx::Point at, std::optional<gfx::Size> size = {}) const;

private:
    gfx::Size imageSize_;
    std::optional<gfx::ColorRef> keyColor_;
    std::vector<gfx::Bitmap> images_;
};

} // namespace kv::ui
