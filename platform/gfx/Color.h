#pragma once

// Two colour forms meet here. Callers speak the handheld's 0x00BBGGRR; pixels in memory are
// 32-bit words 0x00RRGGBB (bytes B, G, R, 0 on little-endian hosts), the layout shared surfaces use.

#include <cstdint>

namespace kv::gfx {

using ColorRef = std::uint32_t;
using Pixel = std::uint32_t;

constexpr ColorRef rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return ColorRef { red } | (ColorRef { green } << 8) | (ColorRef { blue } << 16);
}

constexpr std::uint8_t redOf(ColorRef color)
{
    return color & 0xFF;
}
constexpr std::uint8_t greenOf(ColorRef color)
{
    return (color >> 8) & 0xFF;
}
constexpr std::uint8_t blueOf(ColorRef color)
{
    return (color >> 16) & 0xFF;
}

// The top byte of a colour is ignored, as the handheld does for plain RGB colours.
constexpr Pixel toPixel(ColorRef color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

constexpr ColorRef toColorRef(Pixel pixel)
{
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

constexpr Pixel kPixelMask = 0x00FFFFFF;

} // namespace kv::gfx
