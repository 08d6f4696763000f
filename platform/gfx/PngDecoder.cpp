// PNG through libpng's simplified reader, which keeps its error jumps inside libpng.
// The size is checked between reading the header and allocating the pixels.

#include "platform/gfx/ImageDecoder.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace kv::gfx {

Bitmap decodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits)
{
    if (bytes.empty() || bytes.size() > limits.maxFileBytes)
        return Bitmap {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Bitmap {};
    if (!limits.allows(image.width, image.height)) {
        png_image_free(&image);
        return Bitmap {};
    }
    // Alpha is read and then dropped: the handheld's loaders give opaque bitmaps.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba;
    Bitmap result;
    try {
        rgba.resize(PNG_IMAGE_SIZE(image));
        result = Bitmap::create(static_cast<int>(image.width), static_cast<int>(image.height));
    } catch (const std::bad_alloc&) {
        result = Bitmap {};
    }
    if (!result || !png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return Bitmap {};
    }
    const Surface out = result.surface();
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * out.width() * 4;
        Pixel* target = out.row(y);
        for (int x = 0; x < out.width(); ++x) {
            const std::uint8_t* p = row + x * 4;
            target[x] = (Pixel { p[0] } << 16) | (Pixel { p[1] } << 8) | p[2];
        }
    }
    return result;
}

} // namespace kv::gfx
