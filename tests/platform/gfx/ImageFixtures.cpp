/*
 * Builds image files in memory from bitmaps with known pixels, for decoders to be tested against.
 * BMP files are laid out byte by byte, which gives control over depth, row order, header kind and
 * colour masks, while libpng, libjpeg and giflib encode the other formats. BMP up to 8 bits and
 * GIF first collect a palette from the image and then look up each pixel in it, so both steps must
 * use the same bitmap. Pixels carry red in bits 16 to 23, green in 8 to 15 and blue in the low
 * byte, and each writer reorders them as its format needs.
 */
#include "tests/platform/gfx/ImageFixtures.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace kv::gfx::fixtures {

namespace {

    // Low byte first, as BMP wants. Bits above the sixteenth are dropped.
    void put16(Bytes& out, std::uint32_t v)
    {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    }

    void put32(Bytes& out, std::uint32_t v)
    {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    }

    // Colours are kept in order of first appearance, row by row, so index 0 is the top left pixel.
    // The limit is checked after the whole scan, and an image with too many colours throws instead
    // of being reduced.
    std::vector<Pixel> paletteOf(const Bitmap& image, std::size_t limit)
    {
        std::vector<Pixel> palette;
        const Surface s = image.surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (std::find(palette.begin(), palette.end(), s.at(x, y)) == palette.end())
                    palette.push_back(s.at(x, y));
        if (palette.size() > limit)
            throw std::invalid_argument("too many colours for a palette");
        return palette;
    }

    // A colour that is missing would give palette.size(), which is no valid index. That can't
    // happen while the palette comes from the same image.
    std::size_t indexOf(const std::vector<Pixel>& palette, Pixel p)
    {
        return static_cast<std::size_t>(std::find(palette.begin(), palette.end(), p) - palette.begin());
    }

} // namespace

Bitmap testPattern(int width, int height, int colours)
{
    Bitmap image = Bitmap::create(width, height);
    const Surface s = image.surface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Runs from 0 to colours - 1, so colours must be above zero. A small image may not
            // reach the end: 13 by 7 pixels get no further than 12 + 18 = 30. The odd factors
            // below keep up to 256 values of n distinct. For n = 1 the pixel is 37, 91, 242.
            const int n = (x + 3 * y) % colours;
            s.set(x, y,
                (static_cast<Pixel>(n * 37 % 256) << 16) | (static_cast<Pixel>(n * 91 % 256) << 8)
                    | static_cast<Pixel>(255 - n * 13 % 256));
        }
    return image;
}

Bytes makeBmp(const Bitmap& image, const BmpOptions& options)
{
    const Surface s = image.surface();
    const int bpp = options.bitsPerPixel;
    std::vector<Pixel> palette;
    if (bpp <= 8)
        palette = paletteOf(image, std::size_t { 1 } << bpp);
    // The filler goes behind the real colours, so lookups still find the first match and indices
    // don't move.
    if (options.coreHeader && bpp <= 8) // the old header has no colour count: the table is always full
        palette.resize(std::size_t { 1 } << bpp, 0x010203);
    const std::uint32_t headerSize = options.coreHeader ? 12 : 40;
    const std::size_t entrySize = options.coreHeader ? 3 : 4;
    const std::size_t masksSize = options.bitFields ? 12 : 0;
    // Rows are rounded up to whole groups of 32 bits: 13 pixels at 24 bpp are 312 bits, which
    // makes 10 groups or 40 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(s.width()) * bpp + 31) / 32) * 4;
    // Has to agree with everything written before the pixels. With the long header and 16 colours
    // it is 14 + 40 + 64 = 118, and with the core header at 8 bpp 14 + 12 + 768 = 794.
    const std::uint32_t pixelOffset
        = static_cast<std::uint32_t>(14 + headerSize + masksSize + palette.size() * entrySize);

    Bytes out { 'B', 'M' };
    put32(out, static_cast<std::uint32_t>(pixelOffset + stride * s.height()));
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, headerSize);
    if (options.coreHeader) {
        put16(out, static_cast<std::uint32_t>(s.width()));
        put16(out, static_cast<std::uint32_t>(s.height()));
        put16(out, 1);
        put16(out, static_cast<std::uint32_t>(bpp));
    } else {
        put32(out, static_cast<std::uint32_t>(s.width()));
        // A negative height tells the reader that the top row comes first, so the sign must match
        // the order used in the row loop below.
        put32(out, static_cast<std::uint32_t>(options.topDown ? -s.height() : s.height()));
        put16(out, 1);
        put16(out, static_cast<std::uint32_t>(bpp));
        put32(out, options.bitFields ? 3 : 0);
        put32(out, static_cast<std::uint32_t>(stride * s.height()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, static_cast<std::uint32_t>(palette.size()));
        put32(out, 0);
    }
    // The masks stand between header and pixels in the order red, green, blue. The 32-bit set puts
    // red in the highest byte, unlike the plain layout, so a reader that ignored the masks would
    // get wrong colours.
    if (options.bitFields) {
        if (bpp == 16) {
            put32(out, 0xF800);
            put32(out, 0x07E0);
            put32(out, 0x001F);
        } else {
            put32(out, 0xFF000000);
            put32(out, 0x00FF0000);
            put32(out, 0x0000FF00);
        }
    }
    for (Pixel p : palette) {
        out.push_back(p & 0xFF);
        out.push_back((p >> 8) & 0xFF);
        out.push_back((p >> 16) & 0xFF);
        if (!options.coreHeader)
            out.push_back(0);
    }
    for (int row = 0; row < s.height(); ++row) {
        const int y = options.topDown ? row : s.height() - 1 - row;
        // Starts zeroed for each row, because the small depths OR their pixels in and the padding
        // is never written.
        Bytes line(stride, 0);
        for (int x = 0; x < s.width(); ++x) {
            const Pixel p = s.at(x, y);
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            switch (bpp) {
            case 1:
                // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
                line[x / 8] |= static_cast<std::uint8_t>(indexOf(palette, p) << (7 - x % 8));
                break;
            case 4:
                // Even columns take the high half of the byte, odd ones the low half.
                line[x / 2] |= static_cast<std::uint8_t>(indexOf(palette, p) << (x % 2 ? 0 : 4));
                break;
            case 8:
                line[x] = static_cast<std::uint8_t>(indexOf(palette, p));
                break;
            case 16: {
                // Green keeps six bits with masks and five without, so white becomes 0xFFFF or
                // 0x7FFF.
                const std::uint32_t v = options.bitFields ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                                          : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                line[x * 2] = v & 0xFF;
                line[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                line[x * 3] = static_cast<std::uint8_t>(b);
                line[x * 3 + 1] = static_cast<std::uint8_t>(g);
                line[x * 3 + 2] = static_cast<std::uint8_t>(r);
                break;
            case 32:
                if (options.bitFields) { // bytes: unused, blue, green, red
                    line[x * 4 + 1] = static_cast<std::uint8_t>(b);
                    line[x * 4 + 2] = static_cast<std::uint8_t>(g);
                    line[x * 4 + 3] = static_cast<std::uint8_t>(r);
                } else {
                    line[x * 4] = static_cast<std::uint8_t>(b);
                    line[x * 4 + 1] = static_cast<std::uint8_t>(g);
                    line[x * 4 + 2] = static_cast<std::uint8_t>(r);
                    line[x * 4 + 3] = 0xFF;
                }
                break;
            default:
                throw std::invalid_argument("unsupported depth");
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Gives every pixel the same alpha and leaves the colour bytes unscaled, so a reader that drops
// alpha gets the source colours back.
Bytes makePng(const Bitmap& image, bool withAlpha, std::uint8_t alpha)
{
    const Surface s = image.surface();
    const int channels = withAlpha ? 4 : 3;
    Bytes raw(static_cast<std::size_t>(s.width()) * s.height() * channels);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            std::uint8_t* p = raw.data() + (static_cast<std::size_t>(y) * s.width() + x) * channels;
            const Pixel v = s.at(x, y);
            p[0] = static_cast<std::uint8_t>(v >> 16);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v);
            if (withAlpha)
                p[3] = alpha;
        }
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(s.width());
    info.height = static_cast<png_uint_32>(s.height());
    info.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out the size needed. The second one writes the
    // file and sets size to the bytes really used, hence the resize after it.
    png_image_write_to_memory(&info, nullptr, &size, 0, raw.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&info, out.data(), &size, 0, raw.data(), 0, nullptr))
        throw std::runtime_error("png encoding failed");
    out.resize(size);
    return out;
}

Bytes makeJpeg(const Bitmap& image, int quality)
{
    const Surface s = image.surface();
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before the compressor is created. The standard one ends
    // the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, the library allocates one itself and enlarges it as needed. The
    // pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(s.width());
    info.image_height = static_cast<JDIMENSION>(s.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first, and the quality
    // afterwards adjusts the tables made here.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row(static_cast<std::size_t>(s.width()) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < s.width(); ++x) {
            const Pixel v = s.at(x, y);
            row[x * 3] = static_cast<std::uint8_t>(v >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(v);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    // Destroying the compressor doesn't release the output buffer, so it is freed here once
    // copied.
    std::free(buffer);
    return out;
}

namespace {

    // giflib calls this for each piece of output. UserData is the pointer handed to EGifOpen, and
    // returning less than count would report a write error.
    int appendToBytes(GifFileType* gif, const GifByteType* data, int count)
    {
        auto* out = static_cast<Bytes*>(gif->UserData);
        out->insert(out->end(), data, data + count);
        return count;
    }

} // namespace

Bytes makeGif(const Bitmap& image, bool interlaced, int frames)
{
    const Surface s = image.surface();
    const auto palette = paletteOf(image, 256);
    int bits = 1;
    // A GIF colour table has a power of two entries: 60 colours need 6 bits, and the 4 entries
    // left over stay black.
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;
    std::vector<GifColorType> colours(static_cast<std::size_t>(1) << bits, GifColorType { 0, 0, 0 });
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType { static_cast<GifByteType>(palette[i] >> 16),
            static_cast<GifByteType>(palette[i] >> 8), static_cast<GifByteType>(palette[i]) };

    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToBytes, &error);
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    // Has to come before the screen descriptor, as the version is written along with it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, s.width(), s.height(), bits, 0, map);
    std::vector<GifPixelType> line(static_cast<std::size_t>(s.width()));
    // Frame 0 carries the image. Later frames are filled with index 0, so they differ visibly from
    // the first.
    auto putRow = [&](int y, int frame) {
        for (int x = 0; x < s.width(); ++x)
            line[x] = static_cast<GifPixelType>(frame == 0 ? indexOf(palette, s.at(x, y)) : 0);
        EGifPutLine(gif, line.data(), s.width());
    };
    for (int frame = 0; frame < frames; ++frame) {
        EGifPutImageDesc(gif, 0, 0, s.width(), s.height(), interlaced, nullptr);
        // giflib stores rows in the order they arrive, so the four passes are made here. With 19
        // rows they send 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the odd rows.
        if (interlaced) {
            constexpr int starts[] = { 0, 4, 2, 1 };
            constexpr int steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < s.height(); y += steps[pass])
                    putRow(y, frame);
        } else {
            for (int y = 0; y < s.height(); ++y)
                putRow(y, frame);
        }
    }
    // Closing writes the end of the file into out, so it must happen before out is returned.
    EGifCloseFile(gif, &error);
    // giflib made its own copy for the screen, so this map still belongs to us.
    GifFreeMapObject(map);
    return out;
}

} // namespace kv::gfx::fixtures
