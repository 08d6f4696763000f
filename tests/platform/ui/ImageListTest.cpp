// Image lists: a strip cut into cells, drawing by index with and without the key colour.

#include "platform/ui/ImageList.h"

#include <gtest/gtest.h>

namespace kv::ui {
namespace {

    constexpr gfx::ColorRef magenta = gfx::rgb(0xFF, 0, 0xFF);
    constexpr gfx::ColorRef red = gfx::rgb(0xFF, 0, 0);
    constexpr gfx::ColorRef blue = gfx::rgb(0, 0, 0xFF);
    constexpr gfx::ColorRef white = gfx::rgb(0xFF, 0xFF, 0xFF);

    // Three 4 × 4 cells and 2 pixels left over: red, blue, and magenta with a red dot at (1, 1).
    gfx::Bitmap strip()
    {
        // The width of 14 holds 14 / 4 = 3 whole cells, so columns 12 and 13 belong to no cell and
        // the expected count is 3, not 4.
        gfx::Bitmap image = gfx::Bitmap::create(14, 4);
        image.surface().fill(gfx::Rect { 0, 0, 4, 4 }, gfx::toPixel(red));
        image.surface().fill(gfx::Rect { 4, 0, 8, 4 }, gfx::toPixel(blue));
        image.surface().fill(gfx::Rect { 8, 0, 14, 4 }, gfx::toPixel(magenta));
        // These are strip coordinates: cell 2 starts at x = 8, so the dot lands on (1, 1) within
        // it. It has to follow the magenta fill, which would cover it.
        image.surface().set(9, 1, gfx::toPixel(red));
        return image;
    }

    // A white 8 × 8 target that shows which pixels a draw touched. The bitmap is declared before
    // the context it is selected into, so it is destroyed after it.
    struct Canvas {
        gfx::Bitmap pixels = gfx::Bitmap::create(8, 8);
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        Canvas()
        {
            pixels.surface().fill(pixels.surface().bounds(), gfx::toPixel(white));
            context.selectBitmap(pixels);
        }
        gfx::ColorRef at(int x, int y) const
        {
            // The mask drops the bits that are not colour, so the result compares equal to a plain
            // colour value.
            return gfx::toColorRef(pixels.surface().at(x, y) & gfx::kPixelMask);
        }
    };

    TEST(ImageList, AStripBecomesCellsDrawnByIndex)
    {
        ImageList list({ 4, 4 }, magenta);
        EXPECT_EQ(list.addStrip(strip()), 0);
        EXPECT_EQ(list.count(), 3) << "the two pixels left over are no image";
        // The return value is the index of the first cell added, so a second strip starts at 3 and
        // the list then holds 0 to 5.
        EXPECT_EQ(list.addStrip(strip()), 3);

        Canvas canvas;
        EXPECT_TRUE(list.draw(canvas.context, 1, { 2, 2 }));
        EXPECT_EQ(canvas.at(2, 2), blue);
        // A 4 × 4 cell drawn at (2, 2) covers 2 to 5 both ways, so (6, 6) is the first pixel past
        // its corner.
        EXPECT_EQ(canvas.at(6, 6), white);
        EXPECT_TRUE(list.draw(canvas.context, 2, { 0, 0 }));
        EXPECT_EQ(canvas.at(1, 1), red);
        EXPECT_EQ(canvas.at(0, 0), white) << "the key colour leaves the canvas alone";
        // Cell 2 covers this pixel too, but is magenta there, so the blue of the earlier draw has
        // to survive.
        EXPECT_EQ(canvas.at(2, 2), blue);
        EXPECT_FALSE(list.draw(canvas.context, 6, { 0, 0 }));
        EXPECT_FALSE(list.draw(canvas.context, -1, { 0, 0 }));
    }

    TEST(ImageList, WithoutAKeyColourEveryPixelIsDrawnAndScaled)
    {
        ImageList list({ 4, 4 }, std::nullopt);
        ASSERT_EQ(list.addStrip(strip()), 0);
        Canvas canvas;
        EXPECT_TRUE(list.draw(canvas.context, 2, { 0, 0 }, gfx::Size { 8, 8 }));
        EXPECT_EQ(canvas.at(0, 0), magenta);
        // Doubling spreads the source pixel (1, 1) over 2 to 3 both ways, and (3, 3) is the far
        // corner of that square.
        EXPECT_EQ(canvas.at(3, 3), red) << "the dot at (1, 1) doubled";
        EXPECT_EQ(list.add(gfx::Bitmap {}), -1);
        // A strip 3 pixels wide has no whole 4-pixel cell, which is reported as -1 just like an
        // empty bitmap.
        EXPECT_EQ(ImageList({ 4, 4 }, std::nullopt).addStrip(gfx::Bitmap::create(3, 4)), -1);
    }

} // namespace
} // namespace kv::ui
