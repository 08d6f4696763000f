/*
 * Turns a surface into PNG bytes in memory and, for files, puts them on disk in two steps.
 * encodePng packs the pixels into tight RGB rows for libpng's simplified writer; writePngFile
 * takes its result and stops at an empty one before touching the disk. The target name changes
 * hands only by the final rename, so a failed write leaves an earlier file as it was.
 */
#include "platform/gfx/PngWriter.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace kv::gfx {

std::vector<std::uint8_t> encodePng(const Surface& pixels)
{
    if (!pixels.valid())
        return {};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixels.width()) * pixels.height() * 3);
    for (int y = 0; y < pixels.height(); ++y) {
        const Pixel* row = pixels.row(y);
        std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * pixels.width() * 3;
        for (int x = 0; x < pixels.width(); ++x) {
            // Red sits in bits 16-23, green in 8-15 and blue in 0-7, so 0x00123456 becomes the
            // bytes 12, 34, 56.
            out[x * 3] = static_cast<std::uint8_t>(row[x] >> 16);
            out[x * 3 + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            out[x * 3 + 2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width());
    image.height = static_cast<png_uint_32>(pixels.height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Given a null buffer, libpng only reports the byte count in size; the second call does the
    // storing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
        return {};
    encoded.resize(size);
    return encoded;
}

bool writePngFile(const std::filesystem::path& file, const Surface& pixels)
{
    const auto encoded = encodePng(pixels);
    if (encoded.empty())
        return false;
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(
            reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
        out.flush();
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace kv::gfx
