/*
 * Checks the two steps that turn screen images into viewer updates: changedArea finds the
 * rectangle that differs between two images, and encodeScreenUpdate packs such a rectangle into a
 * binary message. The helpers build small images of one colour and alter single pixels, so the
 * expected rectangles and bytes can be worked out by hand.
 */
#include "emulator/viewer/ScreenUpdate.h"

#include <gtest/gtest.h>

namespace kv::emu::viewer {
namespace {

    DeviceControl::ScreenImage blankScreen(std::uint32_t width, std::uint32_t height, std::uint32_t pixel)
    {
        return { 1, width, height, std::vector<std::uint32_t>(std::size_t { width } * height, pixel) };
    }

    void setPixel(DeviceControl::ScreenImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t pixel)
    {
        // Pixels lie row by row from the top. Widening y first keeps the product in std::size_t.
        image.pixels[std::size_t { y } * image.width + x] = pixel;
    }

    TEST(ChangedArea, IsTheBoundingBoxOfThePixelsThatDiffer)
    {
        struct Case {
            const char* name;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
            std::optional<ScreenArea> area;
        };
        // An area is x, y, width, height. For the diagonal pair x runs from 3 to 15 and y from 2
        // to 6, both ends included, which gives 13 by 5.
        const Case cases[] = {
            { "nothing", {}, std::nullopt },
            { "one pixel", { { 5, 7 } }, ScreenArea { 5, 7, 1, 1 } },
            { "the corners", { { 0, 0 }, { 19, 9 } }, ScreenArea { 0, 0, 20, 10 } },
            { "a diagonal pair", { { 15, 2 }, { 3, 6 } }, ScreenArea { 3, 2, 13, 5 } },
            { "the last column", { { 19, 4 } }, ScreenArea { 19, 4, 1, 1 } },
        };
        for (const Case& c : cases) {
            const auto before = blankScreen(20, 10, 0x00FFFFFF);
            auto after = before;
            for (const auto& [x, y] : c.changed)
                setPixel(after, x, y, 0x000000FF);
            EXPECT_EQ(changedArea(before, after), c.area) << c.name;
        }
    }

    TEST(ChangedArea, IsTheWholeScreenWhenItsSizeChanged)
    {
        // Both images hold 24 equal pixels, so comparing the pixel data alone would find no
        // change; the dimensions must be compared as well.
        const auto portrait = blankScreen(4, 6, 0);
        const auto landscape = blankScreen(6, 4, 0);
        EXPECT_EQ(changedArea(portrait, landscape), (ScreenArea { 0, 0, 6, 4 }));
        EXPECT_EQ(changedArea(DeviceControl::ScreenImage {}, portrait), (ScreenArea { 0, 0, 4, 6 }));
    }

    TEST(ScreenUpdateMessage, CarriesTheAreaAsRgbaAfterItsHeader)
    {
        auto image = blankScreen(300, 2, 0x00FFFFFF);
        image.change = 0x1'0000'0203; // only the low 32 bits travel
        setPixel(image, 257, 1, 0x00112233); // red 0x11, green 0x22, blue 0x33
        setPixel(image, 258, 1, 0x00445566);
        // The encoder leaves this many bytes free in front of the header. The test counts them in
        // the size but doesn't look at their content.
        constexpr std::size_t headroom = 10;
        const auto message = encodeScreenUpdate(image, { 257, 1, 2, 1 }, headroom);
        ASSERT_EQ(message.size(), headroom + screenUpdateHeaderBytes + 2 * 4);
        // Numbers travel low byte first: width 300 is 0x012C, sent as 2C 01. The header takes 16
        // bytes, then each pixel follows as red, green, blue and an alpha of FF, although the
        // image holds 0 in its top byte. Column 257 needs both bytes of its field, so a cut to 8
        // bits would show.
        const std::vector<std::uint8_t> expected {
            0x03,
            0x02,
            0x00,
            0x00, // change
            0x2C,
            0x01,
            0x02,
            0x00, // screen 300 x 2
            0x01,
            0x01,
            0x01,
            0x00, // x 257, y 1
            0x02,
            0x00,
            0x01,
            0x00, // 2 x 1
            0x11,
            0x22,
            0x33,
            0xFF,
            0x44,
            0x55,
            0x66,
            0xFF,
        };
        EXPECT_EQ(std::vector<std::uint8_t>(message.begin() + headroom, message.end()), expected);
    }

    TEST(ScreenArea, UniteCoversBoth)
    {
        // The first area spans x 2 to 5 and y 3 to 7, the second is the single pixel 10, 1.
        // Together they span x 2 to 10 and y 1 to 7, so 9 by 7.
        EXPECT_EQ((ScreenArea { 2, 3, 4, 5 }.unite({ 10, 1, 1, 1 })), (ScreenArea { 2, 1, 9, 7 }));
    }

} // namespace
} // namespace kv::emu::viewer
