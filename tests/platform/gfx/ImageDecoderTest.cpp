// Decoding of each format against images whose pixels we know, and a table of malformed
// files that must all give "no image" without crashing.

#include "platform/gfx/ImageDecoder.h"
#include "tests/platform/gfx/ImageFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kv::gfx {
namespace {

    using fixtures::Bytes;

    // Looks only at the three low bytes, so whatever a pixel holds in its top byte is ignored. A
    // null bitmap on either side gives false, so a failed decode shows up as a failed expectation.
    // The tolerance is inclusive and applies to each channel by itself: with 8, 0x80 matches 0x88
    // but not 0x89.
    bool samePixels(const Bitmap& a, const Bitmap& b, int tolerance = 0)
    {
        // The sizes must match before the loop starts, because it reads b with the bounds of a.
        if (!a || !b || a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                for (int shift : { 0, 8, 16 }) {
                    const int ca = (a.surface().at(x, y) >> shift) & 0xFF;
                    const int cb = (b.surface().at(x, y) >> shift) & 0xFF;
                    if (std::abs(ca - cb) > tolerance)
                        return false;
                }
        return true;
    }

    // Colours made of 0x00 and 0xFF survive every depth, 16-bit included.
    Bitmap primaries(int width, int height)
    {
        Bitmap image = Bitmap::create(width, height);
        const Pixel colours[]
            = { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF };
        // Each row starts two colours further on than the one above: row 0 with black, row 1 with
        // 0x00FF00. In an image seven rows high, turning it upside down puts colour 4 where colour
        // 0 belongs, so a wrong row order is noticed.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.surface().set(x, y, colours[(x + 2 * y) % 8]);
        return image;
    }

    // Red grows with x, green with y, and blue stays at 0x80. Dividing by the width keeps red
    // below 255: at width 33 the last column gets 32 * 255 / 33 = 247. Such values in between
    // would lose their low bits at 16 bpp, so this image suits full-colour formats.
    Bitmap gradient(int width, int height)
    {
        Bitmap image = Bitmap::create(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.surface().set(x, y,
                    (static_cast<Pixel>(x * 255 / width) << 16) | (static_cast<Pixel>(y * 255 / height) << 8)
                        | 0x80);
        return image;
    }

    TEST(BmpDecoder, ReadsEveryDepthAndRowOrder)
    {
        // A colour count above zero picks the palette pattern, and zero picks the primaries, which
        // the direct-colour depths store without loss.
        struct Case {
            const char* name;
            fixtures::BmpOptions options;
            int colours;
        };
        // As the labels show, the three flags after the depth are top-down rows, bit fields and
        // core header, in that order.
        const Case cases[] = {
            { "1 bpp", { 1, false, false, false }, 2 },
            { "4 bpp", { 4, false, false, false }, 16 },
            { "8 bpp palette", { 8, false, false, false }, 200 },
            { "8 bpp top-down", { 8, true, false, false }, 40 },
            { "8 bpp core header", { 8, false, false, true }, 40 },
            { "16 bpp 5-5-5", { 16, false, false, false }, 0 },
            { "16 bpp 5-6-5 bit fields", { 16, false, true, false }, 0 },
            { "24 bpp", { 24, false, false, false }, 0 },
            { "24 bpp top-down", { 24, true, false, false }, 0 },
            { "24 bpp core header", { 24, false, false, true }, 0 },
            { "32 bpp", { 32, false, false, false }, 0 },
            { "32 bpp bit fields", { 32, false, true, false }, 0 },
        };
        // Thirteen pixels need 39 bytes at 24 bpp, padded to 40. At 4 bpp they need six and a half
        // bytes, padded to 8, and at 1 bpp two bytes, padded to 4.
        for (const auto& c : cases) {
            // Odd widths exercise the row padding and the packing of small pixels.
            const Bitmap source = c.colours > 0 ? fixtures::testPattern(13, 7, c.colours) : primaries(13, 7);
            const Bytes file = fixtures::makeBmp(source, c.options);
            EXPECT_EQ(detectImageFormat(file), ImageFormat::Bmp) << c.name;
            EXPECT_TRUE(samePixels(decodeImage(file), source)) << c.name;
        }
    }

    // Calls the BMP decoder directly, without format detection, and compares with no tolerance, so
    // a single changed low bit fails.
    TEST(BmpDecoder, FullColourDepthsKeepEveryValue)
    {
        const Bitmap source = gradient(33, 9);
        for (int bits : { 24, 32 })
            EXPECT_TRUE(samePixels(decodeBmp(fixtures::makeBmp(source, { bits })), source)) << bits;
    }

    TEST(PngDecoder, DecodesExactlyAndDropsAlpha)
    {
        const Bitmap source = gradient(31, 17);
        EXPECT_TRUE(samePixels(decodeImage(fixtures::makePng(source)), source));
        // Half-transparent pixels keep their colour: the loaders give opaque bitmaps.
        const Bitmap translucent = decodeImage(fixtures::makePng(source, true, 0x40));
        // Neither blending nor premultiplying is accepted: over black, alpha 0x40 would take the
        // blue of 0x80 down to about 0x20.
        EXPECT_TRUE(samePixels(translucent, source));
        // Needs its own check, because samePixels never looks at the top byte.
        EXPECT_EQ(translucent.surface().at(3, 3) & 0xFF000000u, 0u);
    }

    TEST(JpegDecoder, DecodesCloseToTheSource)
    {
        const Bitmap source = gradient(64, 48);
        const Bitmap decoded = decodeImage(fixtures::makeJpeg(source, 100));
        // Stops here on a null image, since the next lines ask it for its size.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.size(), source.size());
        // JPEG is lossy even at quality 100, so each channel may be off by up to 8. A smooth
        // gradient keeps the error small, while hard colour edges would raise it.
        EXPECT_TRUE(samePixels(decoded, source, 8));
    }

    // The same source is expected from both row orders, so the decoder has to put interlaced rows
    // back in place. Index 0 is the colour of the top left pixel, so a second frame drawn over the
    // first would leave one flat colour and fail.
    TEST(GifDecoder, DecodesTheFirstFramePlainOrInterlaced)
    {
        const Bitmap source = fixtures::testPattern(21, 19, 60);
        EXPECT_TRUE(samePixels(decodeImage(fixtures::makeGif(source)), source));
        EXPECT_TRUE(samePixels(decodeImage(fixtures::makeGif(source, true)), source));
        // The second frame is all palette index 0; only the first one is shown.
        EXPECT_TRUE(samePixels(decodeImage(fixtures::makeGif(source, false, 2)), source));
    }

    TEST(ImageFormat, RecognisedByContentNotByName)
    {
        const Bitmap source = primaries(4, 4);
        struct Case {
            Bytes bytes;
            ImageFormat format;
        };
        // The last three entries hold too little to be an image: even a whole GIF signature with
        // nothing after it counts as unknown.
        const Case cases[] = {
            { fixtures::makeBmp(source), ImageFormat::Bmp },
            { fixtures::makePng(source), ImageFormat::Png },
            { fixtures::makeJpeg(source), ImageFormat::Jpeg },
            { fixtures::makeGif(source), ImageFormat::Gif },
            { Bytes { 'G', 'I', 'F', '9', '0', 'a' }, ImageFormat::Unknown },
            { Bytes { 'B' }, ImageFormat::Unknown },
            { Bytes {}, ImageFormat::Unknown },
        };
        for (const auto& c : cases)
            EXPECT_EQ(detectImageFormat(c.bytes), c.format);

        // A PNG saved as "temp.jpg" still loads: the name plays no part.
        const auto file
            = std::filesystem::temp_directory_path() / ("kv-gfx-" + std::to_string(::getpid()) + "-temp.jpg");
        {
            const Bytes png = fixtures::makePng(source);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the file is read back.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), png.size());
        }
        EXPECT_TRUE(samePixels(loadImageFile(file), source));
        // Clears up and also sets the scene for the last check, which loads the same path again.
        std::filesystem::remove(file);
        EXPECT_FALSE(loadImageFile(file)) << "a missing file";
    }

    // Does no bounds check, so four bytes must exist from the given position. 8000 is written as
    // 00 00 1F 40.
    void putBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }

    // Rewrites the PNG header's size and its checksum, so only the size is wrong.
    Bytes pngWithSize(Bytes png, std::uint32_t width, std::uint32_t height)
    {
        putBigEndian32(png, 16, width);
        putBigEndian32(png, 20, height);
        // Must follow both size writes. The checksum covers the chunk type and its 13 data bytes,
        // offsets 12 to 28, and is stored right after them at 29.
        putBigEndian32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
        return png;
    }

    // Patches the first baseline or progressive frame header found after the two-byte start
    // marker. Marker, length and precision take five bytes, then comes the height, and only then
    // the width. JPEG has no checksum to renew. Without such a header the bytes come back
    // unchanged.
    Bytes jpegWithSize(Bytes jpeg, std::uint16_t width, std::uint16_t height)
    {
        for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
                jpeg[i + 5] = height >> 8;
                jpeg[i + 6] = height & 0xFF;
                jpeg[i + 7] = width >> 8;
                jpeg[i + 8] = width & 0xFF;
                break;
            }
        return jpeg;
    }

    // Works on its own copy, so the cases can all start from one intact file. A position past the
    // end throws through at(), so a wrong offset in the table can't go unnoticed.
    Bytes withLittleEndian(Bytes bytes, std::size_t at, std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    }

    // The minimum keeps resize from lengthening a short file with zeros.
    Bytes truncated(Bytes bytes, std::size_t keep)
    {
        bytes.resize(std::min(keep, bytes.size()));
        return bytes;
    }

    TEST(ImageDecoder, MalformedFilesGiveNoImage)
    {
        const Bitmap source = fixtures::testPattern(40, 30, 16);
        const Bytes bmp = fixtures::makeBmp(source, { 24 });
        const Bytes bmp8 = fixtures::makeBmp(source, { 8 });
        const Bytes png = fixtures::makePng(source);
        const Bytes jpeg = fixtures::makeJpeg(source);
        const Bytes gif = fixtures::makeGif(source);
        struct Case {
            const char* name;
            Bytes bytes;
        };
        // BMP offsets used here: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes,
        // 28 depth, 30 compression. The most negative height has no positive counterpart in 32
        // bits, so it can't simply be negated. 8000 by 8000 pixels at four bytes each come to
        // 256,000,000 bytes. Keeping 33 bytes of a PNG leaves its signature and header chunk, and
        // 13 bytes of a GIF leave its signature and screen descriptor.
        const Case cases[] = {
            { "empty", Bytes {} },
            { "wrong magic", withLittleEndian(png, 1, 'Q', 1) },
            { "text file", Bytes { 'h', 'e', 'l', 'l', 'o' } },
            { "bmp truncated in the pixels", truncated(bmp, bmp.size() - 10) },
            { "bmp truncated in the header", truncated(bmp, 20) },
            { "bmp truncated in the palette", truncated(bmp8, 14 + 40 + 100) },
            { "bmp huge width", withLittleEndian(bmp, 18, 100000, 4) },
            { "bmp huge height", withLittleEndian(bmp, 22, 0x7FFFFFFF, 4) },
            { "bmp most negative height", withLittleEndian(bmp, 22, 0x80000000, 4) },
            { "bmp over the pixel budget",
                withLittleEndian(withLittleEndian(bmp, 18, 8000, 4), 22, 8000, 4) },
            { "bmp zero width", withLittleEndian(bmp, 18, 0, 4) },
            { "bmp zero height", withLittleEndian(bmp, 22, 0, 4) },
            { "bmp two planes", withLittleEndian(bmp, 26, 2, 2) },
            { "bmp unknown depth", withLittleEndian(bmp, 28, 7, 2) },
            { "bmp run-length compression", withLittleEndian(bmp8, 30, 1, 4) },
            { "bmp pixel offset past the end", withLittleEndian(bmp, 10, 0xFFFFFFF0, 4) },
            { "bmp header size past the end", withLittleEndian(bmp, 14, 0x7FFFFFFF, 4) },
            { "png truncated", truncated(png, png.size() / 2) },
            { "png header only", truncated(png, 33) },
            { "png huge dimensions", pngWithSize(png, 9000, 9000) },
            { "png over the pixel budget", pngWithSize(png, 8000, 8000) },
            { "png zero size", pngWithSize(png, 0, 0) },
            { "png broken checksum", withLittleEndian(png, 29, 0, 4) },
            { "jpeg truncated", truncated(jpeg, jpeg.size() / 2) },
            { "jpeg markers only", truncated(jpeg, 4) },
            { "jpeg huge dimensions", jpegWithSize(jpeg, 60000, 60000) },
            { "jpeg zero size", jpegWithSize(jpeg, 0, 0) },
            { "gif truncated", truncated(gif, gif.size() / 2) },
            { "gif header only", truncated(gif, 13) },
            { "gif huge screen", withLittleEndian(gif, 6, 0xFFFF, 2) },
            { "gif zero screen", withLittleEndian(withLittleEndian(gif, 6, 0, 2), 8, 0, 2) },
        };
        for (const auto& c : cases)
            EXPECT_FALSE(decodeImage(c.bytes)) << c.name;
    }

    // Each limit is set just below what the 40 by 30 image needs: 39 columns, and 4799 bytes where
    // the pixels take 4800. The file limit of 16 bytes is too small for any of the four files.
    TEST(ImageDecoder, LimitsAreCheckedForEveryFormat)
    {
        const Bitmap source = fixtures::testPattern(40, 30, 16);
        ImageLimits narrow;
        narrow.maxWidth = 39;
        ImageLimits small;
        small.maxPixelBytes = 40 * 30 * 4 - 1;
        ImageLimits shortFile;
        shortFile.maxFileBytes = 16;
        const Bytes files[] = { fixtures::makeBmp(source), fixtures::makePng(source),
            fixtures::makeJpeg(source), fixtures::makeGif(source) };
        for (const auto& file : files) {
            const auto format = static_cast<int>(detectImageFormat(file));
            // Shows that the file decodes under the default limits, so the refusals below come
            // from the limit that was changed.
            EXPECT_TRUE(decodeImage(file)) << format;
            EXPECT_FALSE(decodeImage(file, narrow)) << format;
            EXPECT_FALSE(decodeImage(file, small)) << format;
            EXPECT_FALSE(decodeImage(file, shortFile)) << format;
        }
    }

} // namespace
} // namespace kv::gfx
