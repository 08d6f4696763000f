// Turns an SVG rendering (RGBA PNG from rsvg-convert) into a built-in skin image in the format the
// skin table names, with its transparent areas in the key colour the screens leave out.
//
//   kv-skin-convert RENDERED.png OUTPUT png|bmp|jpeg none|key|black MATTE
//
// Key modes: "key" paints every mostly transparent pixel 0x7B7B00 (red 0, green and blue 0x7B);
// "black" paints them black (the call band); "none" flattens the image over the matte. Pixels that
// stay are flattened over MATTE (RRGGBB), the colour the image is expected to lie on, so that soft
// edges blend toward what the screen shows there. No opaque pixel ever equals the key colour.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/PngWriter.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // R, G, B, A per pixel
};

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // R, G, B per pixel
};

bool readRgbaPng(const char* path, Rgba& image)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path))
        return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}

Rgb flatten(const Rgba& image, const std::string& keyMode, std::uint32_t matte)
{
    const int matteRgb[3] = { static_cast<int>(matte >> 16 & 0xFF), static_cast<int>(matte >> 8 & 0xFF),
        static_cast<int>(matte & 0xFF) };
    Rgb out { image.width, image.height, {} };
    out.pixels.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const int alpha = image.pixels[i + 3];
        int rgb[3];
        if (keyMode != "none" && alpha < 128) {
            const bool black = keyMode == "black";
            rgb[0] = 0;
            rgb[1] = black ? 0 : 0x7B;
            rgb[2] = black ? 0 : 0x7B;
        } else {
            for (int c = 0; c < 3; ++c)
                rgb[c] = (image.pixels[i + c] * alpha + matteRgb[c] * (255 - alpha) + 127) / 255;
            // A kept pixel must never read as transparent.
            if (keyMode == "key" && rgb[0] == 0 && rgb[1] == 0x7B && rgb[2] == 0x7B)
                rgb[0] = 1;
            if (keyMode == "black" && rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
                rgb[2] = 1;
        }
        for (int c = 0; c < 3; ++c)
            out.pixels.push_back(static_cast<std::uint8_t>(rgb[c]));
    }
    return out;
}

void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> encodeBmp(const Rgb& image)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> bytes { 'B', 'M' };
    putLittle(bytes, 54 + dataBytes, 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 54, 4);
    putLittle(bytes, 40, 4);
    putLittle(bytes, static_cast<std::uint32_t>(image.width), 4);
    putLittle(bytes, static_cast<std::uint32_t>(image.height), 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, 24, 2);
    putLittle(bytes, 0, 4);
    putLittle(bytes, dataBytes, 4);
    putLittle(bytes, 3780, 4); // 96 dpi
    putLittle(bytes, 3780, 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 0, 4);
    // Bottom-up rows of blue, green, red.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t row = static_cast<std::size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            bytes.push_back(image.pixels[at + 2]);
            bytes.push_back(image.pixels[at + 1]);
            bytes.push_back(image.pixels[at]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowBytes; ++pad)
            bytes.push_back(0);
    }
    return bytes;
}

std::vector<std::uint8_t> encodeJpeg(const Rgb& image)
{
    jpeg_compress_struct compressor {};
    jpeg_error_mgr errors {};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(image.width);
    compressor.image_height = static_cast<JDIMENSION>(image.height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 92, TRUE);
    // Full-resolution colour keeps the thin lines of the artwork clean.
    for (int c = 0; c < compressor.num_components; ++c)
        compressor.comp_info[c].h_samp_factor = compressor.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            image.pixels.data() + static_cast<std::size_t>(compressor.next_scanline) * image.width * 3);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&compressor);
    std::free(buffer);
    return bytes;
}

std::vector<std::uint8_t> encodePngBytes(const Rgb& image)
{
    kv::gfx::Bitmap bitmap = kv::gfx::Bitmap::create(image.width, image.height);
    const kv::gfx::Surface surface = bitmap.surface();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
            surface.set(x, y,
                static_cast<kv::gfx::Pixel>(
                    image.pixels[at] << 16 | image.pixels[at + 1] << 8 | image.pixels[at + 2]));
        }
    return kv::gfx::encodePng(surface);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: kv-skin-convert RENDERED.png OUTPUT png|bmp|jpeg none|key|black RRGGBB\n";
        return 2;
    }
    const std::string format = argv[3];
    const std::string keyMode = argv[4];
    Rgba rendered;
    if (!readRgbaPng(argv[1], rendered)) {
        std::cerr << "kv-skin-convert: cannot read " << argv[1] << "\n";
        return 1;
    }
    const Rgb flat = flatten(rendered, keyMode, static_cast<std::uint32_t>(std::stoul(argv[5], nullptr, 16)));
    std::vector<std::uint8_t> bytes;
    if (format == "png")
        bytes = encodePngBytes(flat);
    else if (format == "bmp")
        bytes = encodeBmp(flat);
    else if (format == "jpeg")
        bytes = encodeJpeg(flat);
    if (bytes.empty()) {
        std::cerr << "kv-skin-convert: cannot encode " << argv[2] << " as " << format << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
