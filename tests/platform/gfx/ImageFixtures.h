#pragma once

// Small image files made in code with the codecs' own encoders (and by hand for BMP), so the
// decoders are tested against bytes whose pixels we know.

#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <vector>

namespace kv::gfx::fixtures {

using Bytes = std::vector<std::uint8_t>;

// A bitmap whose pixels all differ in a predictable way, with few enough colours for a palette.
Bitmap testPattern(int width, int height, int colours = 16);

struct BmpOptions {
    int bitsPerPixel = 24; // 1, 4, 8 (palette), 16, 24, 32
    bool topDown = false;
    bool bitFields = false; // 16 bpp 5-6-5 or 32 bpp masks
    bool coreHeader = false; // 12-byte header, 3-byte palette entries
};
// The palette for 1, 4 and 8 bits is built from the bitmap's colours (which must fit).
Bytes makeBmp(const Bitmap& image, const BmpOptions& options = {});

Bytes makePng(const Bitmap& image, bool withAlpha = false, std::uint8_t alpha = 0x80);
Bytes makeJpeg(const Bitmap& image, int quality = 95);
// At most 256 colours; the palette comes from the bitmap.
Bytes makeGif(const Bitmap& image, bool interlaced = false, int frames = 1);

} // namespace kv::gfx::fixtures
