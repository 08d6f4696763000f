/*
 * Makes brushes as shared, unchanging data and answers which pixel a brush puts at a given place.
 * The factories fill a Data block and hand it over as const, so copies of a brush share it, and
 * equality means the same block, not the same colour. systemColorBrush makes a new solid brush on
 * each call.
 */
#include "platform/gfx/Brush.h"

namespace kv::gfx {

Brush Brush::solid(ColorRef color)
{
    auto data = std::make_shared<Data>();
    data->color = color & kPixelMask;
    return Brush { std::move(data) };
}

Brush Brush::pattern(const Bitmap& bitmap)
{
    if (!bitmap)
        return Brush {};
    auto data = std::make_shared<Data>();
    data->pattern = Bitmap::copyOf(bitmap.surface(), bitmap.surface().bounds());
    if (!data->pattern)
        return Brush {};
    return Brush { std::move(data) };
}

Brush Brush::hollow()
{
    auto data = std::make_shared<Data>();
    data->hollow = true;
    return Brush { std::move(data) };
}

Pixel Brush::pixelAt(int x, int y) const
{
    // Null and hollow brushes both give 0, which is black, so a caller that must leave pixels
    // alone has to test for them first.
    if (!data_)
        return 0;
    if (!data_->pattern)
        return toPixel(data_->color);
    const Surface tile = data_->pattern.surface();
    // In C++ % keeps the sign of x, so the width is added before a second %: for width 8, x = -3
    // gives -3, then 5.
    const int px = ((x % tile.width()) + tile.width()) % tile.width();
    const int py = ((y % tile.height()) + tile.height()) % tile.height();
    return tile.at(px, py);
}

ColorRef systemColor(SystemColor which)
{
    // The handheld's light scheme: black text and frames on white, a dark blue selection.
    switch (which) {
    case SystemColor::Window:
    case SystemColor::HighlightText:
    case SystemColor::ButtonFace:
    case SystemColor::ButtonHighlight:
    case SystemColor::StaticBackground:
        return rgb(0xFF, 0xFF, 0xFF);
    case SystemColor::ScrollBar:
    case SystemColor::Light3d:
        return rgb(0xC0, 0xC0, 0xC0);
    case SystemColor::ButtonShadow:
    case SystemColor::GrayText:
        return rgb(0x80, 0x80, 0x80);
    case SystemColor::Highlight:
        return rgb(0, 0, 0x80);
    case SystemColor::WindowFrame:
    case SystemColor::MenuText:
    case SystemColor::WindowText:
    case SystemColor::ButtonText:
    case SystemColor::DarkShadow3d:
    case SystemColor::StaticText:
        return rgb(0, 0, 0);
    }
    return rgb(0, 0, 0);
}

Brush systemColorBrush(SystemColor which)
{
    return Brush::solid(systemColor(which));
}

} // namespace kv::gfx
