#pragma once

// An icon: an image whose key-coloured pixels are transparent, drawn over whatever is beneath.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"

namespace kv::ui {

struct Icon {
    gfx::Bitmap image;
    gfx::ColorRef keyColor = 0;

    explicit operator bool() const { return static_cast<bool>(image); }
    // Scales the icon into the rectangle; false for the null icon.
    bool draw(gfx::DeviceContext& context, const gfx::Rect& target) const;
};

} // namespace kv::ui
