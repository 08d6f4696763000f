// Our own reader for the handheld's bitmap files: uncompressed 1, 4, 8, 16, 24 and 32 bits per
// pixel (16 and 32 also with bit-field masks), bottom-up or top-down. Every field is read by
// offset and checked against the bytes actually present.

#include "platform/gfx/ImageDecoder.h"

#include <bit>
#include <vector>

namespace kv::gfx {

namespace {

    constexpr std::size_t kFileHeaderSize = 14;
    constexpr std::uint32_t kCoreHeaderSize = 12;
    constexpr std::uint32_t kInfoHeaderSize = 40;
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;

    // Only has() checks bounds. The read methods and at() index directly, so a has() covering the
    // same range must come first.
    class LittleEndianReader {
    public:
        explicit LittleEndianReader(std::span<const std::uint8_t> bytes)
            : bytes_(bytes)
        {
        }

        bool has(std::size_t offset, std::size_t count) const
        {
            // Compares by subtraction because offset + count could wrap around for huge values and
            // appear to fit.
            return offset <= bytes_.size() && count <= bytes_.size() - offset;
        }
        std::uint16_t u16(std::size_t offset) const
        {
            return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
        }
        std::uint32_t u32(std::size_t offset) const
        {
            // Each byte is widened to unsigned before shifting; as a plain int, a high byte
            // shifted by 24 would reach the sign bit.
            return std::uint32_t { bytes_[offset] } | (std::uint32_t { bytes_[offset + 1] } << 8)
                | (std::uint32_t { bytes_[offset + 2] } << 16) | (std::uint32_t { bytes_[offset + 3] } << 24);
        }
        std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
        const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }

    private:
        std::span<const std::uint8_t> bytes_;
    };

    // One channel described by a bit mask, scaled to 8 bits.
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;

        // For mask 0x07E0 this gives shift 5 and bits 6. An empty mask keeps bits at 0, which
        // value() turns into a constant 0. The bit count equals the field's width only for masks
        // that contiguous() accepts.
        static Channel fromMask(std::uint32_t mask)
        {
            Channel c;
            c.mask = mask;
            if (mask == 0)
                return c;
            c.shift = std::countr_zero(mask);
            c.bits = std::popcount(mask);
            return c;
        }

        std::uint32_t value(std::uint32_t raw) const
        {
            if (bits == 0)
                return 0;
            const std::uint32_t v = (raw & mask) >> shift;
            // Wide channels keep their top 8 bits: 1023 in a 10-bit channel becomes 255.
            if (bits >= 8)
                return (v >> (bits - 8)) & 0xFF;
            // Narrow channels are scaled with rounding so that the largest value reaches 255. With
            // 5 bits, 31 gives 7920 / 31 = 255 and 16 gives 4095 / 31 = 132.
            return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
        }
    };

    bool contiguous(std::uint32_t mask)
    {
        // A solid run of ones, shifted down and incremented, is a power of two: 0x07E0 becomes
        // 0x3F + 1 = 0x40. A mask with a gap such as 0x5 becomes 6 and is refused.
        return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + 1);
    }

} // namespace

// All checks against the file's bytes come before the bitmap is allocated; the pixel loop has none
// of its own and relies on them. Every refusal returns the null bitmap.
Bitmap decodeBmp(std::span<const std::uint8_t> bytes, const ImageLimits& limits)
{
    const LittleEndianReader in(bytes);
    // The extra 4 bytes cover the header size field, which is read before the header's full length
    // is known.
    if (bytes.size() > limits.maxFileBytes || !in.has(0, kFileHeaderSize + 4) || bytes[0] != 'B'
        || bytes[1] != 'M')
        return Bitmap {};
    const std::uint32_t pixelOffset = in.u32(10);
    const std::uint32_t headerSize = in.u32(kFileHeaderSize);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && (headerSize < kInfoHeaderSize || headerSize > 1024))
        return Bitmap {};
    // Covers every fixed header field read below: the core layout ends at byte 12 and the longer
    // one is read up to byte 36.
    if (!in.has(kFileHeaderSize, headerSize))
        return Bitmap {};

    const std::size_t h = kFileHeaderSize;
    // Held in 64 bits so that negating the most negative 32-bit height cannot overflow. Core
    // headers store unsigned 16-bit sizes, so they are never top-down.
    long long width = core ? in.u16(h + 4) : in.i32(h + 4);
    long long height = core ? in.u16(h + 6) : in.i32(h + 8);
    const std::uint16_t planes = core ? in.u16(h + 8) : in.u16(h + 12);
    const std::uint16_t bitCount = core ? in.u16(h + 10) : in.u16(h + 14);
    const std::uint32_t compression = core ? kRgb : in.u32(h + 16);
    const std::uint32_t colorsUsed = core ? 0 : in.u32(h + 32);

    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (planes != 1 || !limits.allows(width, height))
        return Bitmap {};

    const bool supportedDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16
        || bitCount == 24 || bitCount == 32;
    const bool supportedCompression
        = compression == kRgb || (compression == kBitFields && (bitCount == 16 || bitCount == 32));
    if (!supportedDepth || !supportedCompression)
        return Bitmap {};

    // Bit-field masks follow a plain info header, or sit inside a larger one.
    std::size_t tableOffset = kFileHeaderSize + headerSize;
    Channel red, green, blue;
    if (compression == kBitFields) {
        // Headers of at least 52 bytes hold the masks at their own offset 40; for shorter ones the
        // masks start right after the header.
        const std::size_t maskOffset = headerSize >= kInfoHeaderSize + 12 ? h + kInfoHeaderSize : tableOffset;
        if (!in.has(maskOffset, 12))
            return Bitmap {};
        const std::uint32_t masks[3] = { in.u32(maskOffset), in.u32(maskOffset + 4), in.u32(maskOffset + 8) };
        for (std::uint32_t mask : masks)
            if (!contiguous(mask))
                return Bitmap {};
        red = Channel::fromMask(masks[0]);
        green = Channel::fromMask(masks[1]);
        blue = Channel::fromMask(masks[2]);
        if (headerSize == kInfoHeaderSize)
            tableOffset += 12;
    } else if (bitCount == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5 and the top bit is ignored.
        red = Channel::fromMask(0x7C00);
        green = Channel::fromMask(0x03E0);
        blue = Channel::fromMask(0x001F);
    } else if (bitCount == 32) {
        red = Channel::fromMask(0x00FF0000);
        green = Channel::fromMask(0x0000FF00);
        blue = Channel::fromMask(0x000000FF);
    }

    std::vector<Pixel> palette;
    if (bitCount <= 8) {
        const std::size_t maxEntries = std::size_t { 1 } << bitCount;
        // Zero means a full palette, and a larger count than the depth can index is clamped.
        const std::size_t entries
            = colorsUsed == 0 ? maxEntries : std::min<std::size_t>(colorsUsed, maxEntries);
        const std::size_t entrySize = core ? 3 : 4;
        if (!in.has(tableOffset, entries * entrySize))
            return Bitmap {};
        // Sized for every possible index, not just the stored entries, so the pixel loop needs no
        // index check. In an 8 bpp file with 16 colours, index 200 gives black.
        palette.resize(maxEntries, 0);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = in.at(tableOffset + i * entrySize);
            // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
            palette[i] = (Pixel { e[2] } << 16) | (Pixel { e[1] } << 8) | e[0];
        }
    }

    // Rows are padded to 4 bytes: 7 pixels at 24 bpp are 168 bits, so (168 + 31) / 32 * 4 = 24
    // bytes for 21 bytes of pixels.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    // The last row needs only its used bytes, so a file without the final padding still loads. A 7
    // x 9 image at 24 bpp needs 24 * 8 + 21 = 213 bytes.
    if (!in.has(pixelOffset, stride * (rows - 1) + (static_cast<std::size_t>(width) * bitCount + 7) / 8))
        return Bitmap {};

    Bitmap image = Bitmap::create(static_cast<int>(width), static_cast<int>(height));
    if (!image)
        return Bitmap {};
    const Surface out = image.surface();
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = in.at(pixelOffset + y * stride);
        // Bottom-up files store the lowest row first, so file row 0 goes to the last bitmap row.
        Pixel* target = out.row(static_cast<int>(topDown ? y : rows - 1 - y));
        for (int x = 0; x < out.width(); ++x) {
            switch (bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                target[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Even pixels take the high half of the byte, odd ones the low half.
                target[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                target[x] = palette[row[x]];
                break;
            case 24: {
                const std::uint8_t* p = row + x * 3;
                target[x] = (Pixel { p[2] } << 16) | (Pixel { p[1] } << 8) | p[0];
                break;
            }
            // Only 16 and 32 bpp get here, as other depths were handled above or refused earlier.
            // Each channel value is at most 255, so the shifted parts cannot overlap.
            default: {
                const std::uint8_t* p = row + x * (bitCount / 8);
                const std::uint32_t raw = bitCount == 16
                    ? std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8)
                    : std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16)
                        | (std::uint32_t { p[3] } << 24);
                target[x] = (red.value(raw) << 16) | (green.value(raw) << 8) | blue.value(raw);
                break;
            }
            }
        }
    }
    return image;
}

} // namespace kv::gfx
