#pragma once

// Ternary raster operations. The handheld's 32-bit codes carry, in bits 16-23, the index byte:
// the truth table of the result over pattern (0xF0), source (0xCC) and destination (0xAA).
// Only the index byte decides what is drawn.

#include "platform/gfx/Color.h"

#include <cstdint>

namespace kv::gfx {

namespace rop {
    inline constexpr std::uint32_t Blackness = 0x00000042;
    inline constexpr std::uint32_t NotSourceCopy = 0x00330008;
    inline constexpr std::uint32_t DestinationInvert = 0x00550009;
    inline constexpr std::uint32_t PatternInvert = 0x005A0049;
    inline constexpr std::uint32_t SourceInvert = 0x00660046;
    inline constexpr std::uint32_t SourceAnd = 0x008800C6;
    inline constexpr std::uint32_t SourceCopy = 0x00CC0020;
    inline constexpr std::uint32_t SourcePaint = 0x00EE0086;
    inline constexpr std::uint32_t PatternCopy = 0x00F00021;
    inline constexpr std::uint32_t Whiteness = 0x00FF0062;
} // namespace rop

constexpr std::uint8_t ropIndex(std::uint32_t code)
{
    return static_cast<std::uint8_t>((code >> 16) & 0xFF);
}

// Whether the result depends on the source or on the pattern at all.
constexpr bool ropUsesSource(std::uint8_t index)
{
    return ((index >> 2) ^ index) & 0x33;
}
constexpr bool ropUsesPattern(std::uint8_t index)
{
    return ((index >> 4) ^ index) & 0x0F;
}

// Applies the truth table bit by bit: result bit = index bit number (p << 2 | s << 1 | d).
constexpr Pixel applyRop(std::uint8_t index, Pixel destination, Pixel source, Pixel pattern)
{
    Pixel result = 0;
    for (int minterm = 0; minterm < 8; ++minterm) {
        if (!(index & (1 << minterm)))
            continue;
        const Pixel p = (minterm & 4) ? pattern : ~pattern;
        const Pixel s = (minterm & 2) ? source : ~source;
        const Pixel d = (minterm & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    return result & kPixelMask;
}

} // namespace kv::gfx
