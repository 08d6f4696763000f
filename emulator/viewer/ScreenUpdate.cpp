/*
 * Finds the rectangle in which two pictures differ and packs the pixels of a rectangle into a
 * binary message. Areas are a corner plus a size, but the calculations use right and bottom edges
 * that lie one past the last pixel. changedArea() narrows the rows first and then the columns, and
 * its result can be united with others before encodeScreenUpdate() copies the pixels out.
 */
#include "emulator/viewer/ScreenUpdate.h"

#include <algorithm>

namespace kv::emu::viewer {

namespace {

    void putLittleEndian(std::uint8_t* out, std::uint32_t value, int bytes)
    {
        // Low byte first: 320, or 0x0140, in two bytes becomes 0x40, 0x01. Higher bits are cut
        // off, so a two-byte field holds at most 65535.
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // Both pictures must have the same size, as one row offset serves both; changedArea() checks
    // that first.
    bool rowsDiffer(
        const DeviceControl::ScreenImage& before, const DeviceControl::ScreenImage& after, std::uint32_t y)
    {
        const auto row = static_cast<std::ptrdiff_t>(std::size_t { y } * after.width);
        return !std::equal(after.pixels.begin() + row, after.pixels.begin() + row + after.width,
            before.pixels.begin() + row);
    }

} // namespace

ScreenArea ScreenArea::unite(const ScreenArea& other) const
{
    // The result is the bounding box, gaps included: 20 by 10 at (10, 10) with 10 by 10 at (25, 5)
    // gives 25 by 15 at (10, 5).
    const std::uint32_t left = std::min(x, other.x), top = std::min(y, other.y);
    const std::uint32_t right = std::max(x + width, other.x + other.width);
    const std::uint32_t bottom = std::max(y + height, other.y + other.height);
    return { left, top, right - left, bottom - top };
}

ScreenArea wholeScreen(const DeviceControl::ScreenImage& image)
{
    return { 0, 0, image.width, image.height };
}

std::optional<ScreenArea> changedArea(
    const DeviceControl::ScreenImage& before, const DeviceControl::ScreenImage& after)
{
    // Pictures of different sizes, as after a rotation, cannot be compared pixel by pixel.
    if (before.width != after.width || before.height != after.height)
        return wholeScreen(after);
    std::uint32_t top = 0;
    while (top < after.height && !rowsDiffer(before, after, top))
        ++top;
    if (top == after.height)
        return std::nullopt;
    std::uint32_t bottom = after.height;
    // Needs no lower limit, because row top is known to differ and stops the search there at the
    // latest.
    while (!rowsDiffer(before, after, bottom - 1))
        --bottom;
    // Starts as an empty span that the rows can only widen. If one row differs in columns 4 to 9,
    // left is 4 and right 10, and the next row is searched just outside that span.
    std::uint32_t left = after.width, right = 0;
    for (std::uint32_t y = top; y < bottom; ++y) {
        const std::size_t row = std::size_t { y } * after.width;
        for (std::uint32_t x = 0; x < left; ++x)
            if (after.pixels[row + x] != before.pixels[row + x]) {
                left = x;
                break;
            }
        // x is one past the pixel tested, which makes right an exclusive edge and keeps the
        // unsigned counter from going below zero.
        for (std::uint32_t x = after.width; x > right; --x)
            if (after.pixels[row + x - 1] != before.pixels[row + x - 1]) {
                right = x;
                break;
            }
    }
    return ScreenArea { left, top, right - left, bottom - top };
}

std::vector<std::uint8_t> encodeScreenUpdate(
    const DeviceControl::ScreenImage& image, const ScreenArea& area, std::size_t headroom)
{
    // Four bytes per pixel, so a 10 by 5 area adds 200. The headroom in front stays zero for the
    // caller to fill.
    std::vector<std::uint8_t> message(
        headroom + screenUpdateHeaderBytes + std::size_t { area.width } * area.height * 4);
    std::uint8_t* out = message.data() + headroom;
    // Only the low 32 bits of the change number are sent.
    putLittleEndian(out, static_cast<std::uint32_t>(image.change), 4);
    putLittleEndian(out + 4, image.width, 2);
    putLittleEndian(out + 6, image.height, 2);
    putLittleEndian(out + 8, area.x, 2);
    putLittleEndian(out + 10, area.y, 2);
    putLittleEndian(out + 12, area.width, 2);
    putLittleEndian(out + 14, area.height, 2);
    out += screenUpdateHeaderBytes;
    for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
        // Rows are a full image width apart in memory, however narrow the area is.
        const std::uint32_t* row = image.pixels.data() + std::size_t { y } * image.width;
        for (std::uint32_t x = area.x; x < area.x + area.width; ++x) {
            // 0x00RRGGBB: red in the third byte.
            const std::uint32_t pixel = row[x];
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
            *out++ = 0xFF;
        }
    }
    return message;
}

} // namespace kv::emu::viewer
