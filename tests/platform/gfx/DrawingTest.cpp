// Shapes, lines, object selection, device capabilities, damage reports and the live-object
// counts that soak tests rely on.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace kv::gfx {

// Lets a failed comparison print the counts by name. The test library finds it by
// argument-dependent lookup, so it has to stand in the namespace of the type and not in the
// unnamed one below.
void PrintTo(const LiveObjectCounts& c, std::ostream* out)
{
    *out << "{bitmaps " << c.bitmaps << ", contexts " << c.contexts << ", fonts " << c.fonts << ", brushes "
         << c.brushes << ", pens " << c.pens << "}";
}
namespace {

    constexpr ColorRef W = rgb(0xFF, 0xFF, 0xFF), K = rgb(0, 0, 0), R = rgb(0xFF, 0, 0), B = rgb(0, 0, 0xFF);

    // A white bitmap with a context to draw on it, whose content can be compared as text.
    struct Canvas {
        Bitmap bitmap;
        DeviceContext dc = DeviceContext::createCompatible(nullptr);

        Canvas(int width, int height)
        {
            bitmap = Bitmap::create(width, height);
            dc.selectBitmap(bitmap);
            // Gives every pixel a known start, so a '.' in a picture means untouched or painted
            // white.
            dc.fillRect(Rect { 0, 0, width, height }, Brush::solid(W));
        }

        // One string per row: '.' white, '#' black, 'r' red, 'b' blue, '?' anything else.
        std::vector<std::string> picture() const
        {
            std::vector<std::string> rows;
            for (int y = 0; y < bitmap.height(); ++y) {
                std::string row;
                for (int x = 0; x < bitmap.width(); ++x) {
                    const ColorRef c = dc.getPixel(x, y);
                    // A '?' never occurs in an expected picture, so a blended or wrong colour
                    // makes the comparison fail.
                    row += c == W ? '.' : c == K ? '#' : c == R ? 'r' : c == B ? 'b' : '?';
                }
                rows.push_back(row);
            }
            return rows;
        }
    };

    TEST(Lines, DrawUpToButNotIncludingTheEndPoint)
    {
        Canvas canvas(5, 4);
        canvas.dc.selectPen(Pen::solid(K));
        canvas.dc.moveTo(Point { 0, 0 });
        EXPECT_TRUE(canvas.dc.lineTo(Point { 3, 0 }));
        canvas.dc.moveTo(Point { 0, 3 });
        // The diagonal runs upwards from (0, 3) and sets (0, 3), (1, 2) and (2, 1). Its end (3, 0)
        // stays white, as it did for the horizontal line.
        EXPECT_TRUE(canvas.dc.lineTo(Point { 3, 0 }));
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { "###..", "..#..", ".#...", "#...." }));
        // The end point became the current position.
        EXPECT_TRUE(canvas.dc.lineTo(Point { 3, 3 }));
        // The line started at (3, 0), which is now black: a start point is drawn, an end point is
        // not. Row 3 therefore gains nothing in column 3.
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { "####.", "..##.", ".#.#.", "#...." }));
    }

    TEST(Lines, TitleRuleAcrossTheWholeWidth)
    {
        // The title strip's rule: from (0, y) to (client width, y) covers every pixel of the row.
        Canvas canvas(6, 3);
        canvas.dc.selectPen(Pen::solid(K));
        canvas.dc.moveTo(Point { 0, 1 });
        // The end x = 6 lies just outside the bitmap. As the end point is left out, the last pixel
        // drawn is x = 5; ending at 5 would leave a gap.
        canvas.dc.lineTo(Point { 6, 1 });
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { "......", "######", "......" }));
    }

    TEST(Shapes, RectangleOutlinesWithThePenAndFillsWithTheBrush)
    {
        Canvas canvas(6, 5);
        canvas.dc.selectPen(Pen::solid(K));
        canvas.dc.selectBrush(Brush::solid(R));
        // Right and bottom are exclusive, so the outline runs through columns and rows 1 to 4 and
        // the brush fills the 2 x 2 pixels inside it.
        EXPECT_TRUE(canvas.dc.rectangle(Rect { 1, 1, 5, 5 }));
        EXPECT_EQ(canvas.picture(),
            (std::vector<std::string> { "......", ".####.", ".#rr#.", ".#rr#.", ".####." }));

        Canvas hollow(4, 4);
        hollow.dc.selectPen(Pen::solid(B));
        // A hollow brush leaves the inside as it was, so only the outline appears.
        hollow.dc.selectBrush(Brush::hollow());
        hollow.dc.rectangle(Rect { 0, 0, 4, 4 });
        EXPECT_EQ(hollow.picture(), (std::vector<std::string> { "bbbb", "b..b", "b..b", "bbbb" }));
    }

    TEST(Shapes, FrameRectDrawsOnePixelInsideTheRectangle)
    {
        Canvas canvas(5, 4);
        // The outline comes from a brush, not from the selected pen, and covers columns 1 to 3 and
        // rows 0 to 2. The expected picture also requires the window frame colour to be black.
        EXPECT_TRUE(canvas.dc.frameRect(Rect { 1, 0, 4, 3 }, systemColorBrush(SystemColor::WindowFrame)));
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { ".###.", ".#.#.", ".###.", "....." }));
    }

    TEST(Selection, ReturnsThePreviousObjectAndKeepsSelectedBitmapsAlive)
    {
        // Has to come before the counts are taken: objects made along with the screen would
        // otherwise look like leaks at the end.
        Screen::current(); // the process's screen lives on; it is made on first use
        const LiveObjectCounts start = liveObjectCounts();
        {
            DeviceContext dc = DeviceContext::createCompatible(nullptr);
            const Brush red = Brush::solid(R);
            const Brush original = dc.selectBrush(red);
            EXPECT_TRUE(original);
            // Selecting hands back what was selected before, so putting the original back must
            // return the red brush.
            EXPECT_EQ(dc.selectBrush(original), red);
            EXPECT_FALSE(dc.selectBrush(Brush {})) << "a null brush selects nothing";
            // The refused null brush must not have displaced the current one.
            EXPECT_EQ(dc.selectedBrush(), original);

            const Pen pen = Pen::solid(B);
            const Pen firstPen = dc.selectPen(pen);
            EXPECT_EQ(dc.selectPen(firstPen), pen);
            const Font font = Font::create(FontDescription { u"Tahoma", -12, 700 });
            const Font firstFont = dc.selectFont(font);
            EXPECT_EQ(dc.selectFont(firstFont), font);

            // Dropping the only handle of a selected bitmap leaves it usable through the context.
            Bitmap placeholder = dc.selectBitmap(Bitmap::create(3, 3));
            // A new memory context starts with a 1 x 1 bitmap, which the first selection returns.
            EXPECT_EQ(placeholder.size(), (Size { 1, 1 }));
            EXPECT_TRUE(dc.fillRect(Rect { 0, 0, 3, 3 }, Brush::solid(B)));
            EXPECT_EQ(dc.getPixel(2, 2), B);
            // Putting the placeholder back returns the 3 x 3 bitmap, which the context alone had
            // kept alive.
            EXPECT_EQ(dc.selectBitmap(placeholder).size(), (Size { 3, 3 }));

            // A surface context has no bitmap to swap.
            auto screen = Screen::create(4, 4, 96, 96);
            DeviceContext screenDc = screen->context();
            // The result is empty because the context draws on the screen's own surface.
            EXPECT_FALSE(screenDc.selectBitmap(Bitmap::create(2, 2)));
            EXPECT_FALSE(screenDc.isMemory());
        }
        // Compared after the inner block, when the contexts and handles made in it are gone;
        // anything still counted is a leak.
        EXPECT_EQ(liveObjectCounts(), start);
    }

    TEST(LiveObjects, RepeatedScreensLeaveTheCountsFlat)
    {
        // One round of typical screen drawing: a frame bitmap selected, a brush cut from it, a
        // font, a fill and a text. The old font and bitmap are put back before the handles go.
        auto drawOneScreen = [] {
            DeviceContext dc = DeviceContext::createCompatible(nullptr);
            Bitmap frame = Bitmap::create(48, 64);
            Bitmap old = dc.selectBitmap(frame);
            Brush brush = Brush::pattern(frame);
            Font font = Font::create(FontDescription { u"Tahoma", -11, 700 });
            Font oldFont = dc.selectFont(font);
            Rect r { 0, 0, 48, 20 };
            dc.fillRect(r, brush);
            dc.drawText(u"12:00", r, 37);
            dc.selectFont(oldFont);
            dc.selectBitmap(old);
        };
        // One round runs before the counts are noted, so that anything created once and kept on
        // first use is part of the baseline.
        drawOneScreen();
        const LiveObjectCounts settled = liveObjectCounts();
        {
            DeviceContext dc = DeviceContext::createCompatible(nullptr);
            const LiveObjectCounts during = liveObjectCounts();
            EXPECT_EQ(during.contexts, settled.contexts + 1);
            EXPECT_EQ(during.bitmaps, settled.bitmaps + 1); // its 1 x 1 placeholder
        }
        // A leak of even one object per round would raise a count by 50.
        for (int i = 0; i < 50; ++i)
            drawOneScreen();
        EXPECT_EQ(liveObjectCounts(), settled);
    }

    TEST(DeviceCaps, MemoryContextsInheritTheScreensValues)
    {
        struct Case {
            int width, height, dpi;
        };
        for (const Case c : { Case { 480, 640, 192 }, Case { 240, 320, 96 }, Case { 240, 240, 96 } }) {
            auto screen = Screen::create(c.width, c.height, c.dpi, c.dpi);
            ASSERT_TRUE(screen);
            DeviceContext screenDc = screen->context();
            // The screen's context is passed in, so the values must come from it and not from the
            // process's current screen.
            DeviceContext memory = DeviceContext::createCompatible(&screenDc);
            // The same expectations run over both contexts, which makes any value the memory
            // context fails to take over visible.
            for (const DeviceContext* dc : { &screenDc, &memory }) {
                EXPECT_EQ(dc->deviceCaps(DeviceCap::LogPixelsX), c.dpi);
                EXPECT_EQ(dc->deviceCaps(DeviceCap::LogPixelsY), c.dpi);
                EXPECT_EQ(dc->deviceCaps(DeviceCap::HorizontalResolution), c.width);
                EXPECT_EQ(dc->deviceCaps(DeviceCap::VerticalResolution), c.height);
                EXPECT_EQ(dc->deviceCaps(DeviceCap::BitsPerPixel), 32);
            }
        }
    }

    TEST(DeviceCaps, TheDefaultScreenIsTheVgaProfile)
    {
        // Kept so that the process-wide screen can be put back at the end.
        auto screen = Screen::current();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->caps().screenWidth, 480);
        EXPECT_EQ(screen->caps().screenHeight, 640);
        EXPECT_EQ(screen->caps().dpiX, 192);
        DeviceContext memory = DeviceContext::createCompatible(nullptr);
        EXPECT_EQ(memory.deviceCaps(DeviceCap::LogPixelsY), 192);

        // The device's real values replace the default for every context made afterwards.
        Screen::setCurrent(Screen::create(240, 320, 96, 96));
        EXPECT_EQ(DeviceContext::createCompatible(nullptr).deviceCaps(DeviceCap::LogPixelsX), 96);
        EXPECT_EQ(memory.deviceCaps(DeviceCap::LogPixelsX), 192) << "an existing context keeps its values";
        // Without this, later tests in the same process would start from the 240 x 320 screen.
        Screen::setCurrent(screen);
    }

    TEST(SurfaceContext, DrawsIntoForeignPixelsWithStrideAndReportsDamage)
    {
        // A 4 x 3 window surface in a buffer whose rows are 6 pixels long, owned by someone else.
        std::vector<Pixel> memory(6 * 3, 0xABCDEF);
        // Width 4 with a row length of 6 means that pixel (x, y) sits at memory[y * 6 + x], and
        // the last two entries of each row are padding.
        const Surface window(memory.data(), 4, 3, 6);
        std::vector<Rect> damaged;
        // Covers columns 1 to 3 and rows 1 and 2 of the window. Its top left becomes the context's
        // origin.
        const Rect client { 1, 1, 4, 3 };
        DeviceContext dc = DeviceContext::forSurface(
            window, DeviceCaps {}, client, [&](const Rect& r) { damaged.push_back(r); });

        // The oversized fill is cut to the client area and still succeeds.
        EXPECT_TRUE(dc.fillRect(Rect { -5, -5, 50, 50 }, Brush::solid(R)));
        EXPECT_TRUE(dc.setPixel(0, 0, B));
        // x = 3 in the client is x = 4 in the window, one past the right edge.
        EXPECT_FALSE(dc.setPixel(3, 0, B)) << "outside the client area";

        // Damage is reported in window coordinates after clipping: the fill gives the whole client
        // area, the pixel at client (0, 0) gives the 1 x 1 rectangle at (1, 1), and the refused
        // pixel gives nothing.
        EXPECT_EQ(damaged, (std::vector<Rect> { Rect { 1, 1, 4, 3 }, Rect { 1, 1, 2, 2 } }));
        EXPECT_EQ(memory[0], 0xABCDEFu) << "outside the client area";
        EXPECT_EQ(memory[6 + 1], toPixel(B));
        // Row 1, column 3 is the last client column, so the fill reached the edge; the padding
        // starts one entry further on.
        EXPECT_EQ(memory[6 + 3], toPixel(R));
        EXPECT_EQ(memory[4], 0xABCDEFu) << "row padding";
        EXPECT_EQ(memory[6 + 4], 0xABCDEFu) << "row padding";
    }

    TEST(Robustness, ExtremeCoordinatesNeitherOverflowNorDrawAnywhereElse)
    {
        // Under the sanitizers a signed overflow anywhere in these calls aborts the test.
        constexpr int kMax = std::numeric_limits<int>::max();
        // The distance between the two limits does not fit into an int, so a width or an end point
        // computed in plain int arithmetic would overflow.
        constexpr int kMin = std::numeric_limits<int>::min();
        Canvas canvas(4, 4);
        const Bitmap source = Bitmap::create(2, 2);
        EXPECT_FALSE(canvas.dc.bitBlt(kMax, kMax, kMax, kMax, source, 0, 0, rop::SourceCopy));
        // The source range starts at the smallest int and ends at kMin + kMax = -1, entirely left
        // of the bitmap, so there is nothing to copy and the call reports failure.
        EXPECT_FALSE(canvas.dc.stretchBlt(0, 0, 4, 4, source, kMin, 0, kMax, 2, rop::SourceCopy));
        // The same sum applies to the destination here: it ends at -1 in both directions and never
        // reaches the canvas.
        EXPECT_FALSE(canvas.dc.transparentBlt(kMin, kMin, kMax, kMax, source, 0, 0, 2, 2, 0));
        EXPECT_FALSE(canvas.dc.patBlt(kMax, 0, kMax, 1, rop::PatternCopy));
        EXPECT_FALSE(canvas.dc.setPixel(kMax, kMin, K));
        // A read outside the bitmap gives a marker value instead of touching memory.
        EXPECT_EQ(canvas.dc.getPixel(kMin, kMax), kInvalidColor);
        canvas.dc.moveTo(Point { kMin, kMin });
        // The span of this line exceeds an int, so it is refused as a whole although its path
        // would cross the canvas.
        EXPECT_FALSE(canvas.dc.lineTo(Point { kMax, kMax }));
        // Right minus left overflows an int for this rectangle, which the text layout has to
        // survive.
        Rect huge { kMin, kMin, kMax, kMax };
        canvas.dc.drawText(u"x", huge, text::Left | text::Top);
        Rect farOff { kMax - 1, kMax - 1, kMax, kMax };
        canvas.dc.drawText(u"x", farOff, 37);
        // One picture covers all the calls above: none of them may have left a mark.
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { "....", "....", "....", "...." }));

        // Rectangles reaching beyond every edge still cover exactly the canvas.
        EXPECT_TRUE(canvas.dc.fillRect(Rect { kMin, kMin, kMax, kMax }, Brush::solid(R)));
        // The top edge is row 1 and the bottom edge row 2, so both rows turn blue. The left and
        // right edges lie far outside the canvas and are not seen.
        EXPECT_TRUE(canvas.dc.frameRect(Rect { kMin, 1, kMax, 3 }, Brush::solid(B)));
        EXPECT_EQ(canvas.picture(), (std::vector<std::string> { "rrrr", "bbbb", "bbbb", "rrrr" }));
    }

    TEST(Colours, InterfaceColoursAreBlueGreenRed)
    {
        // Red is the lowest byte of a ColorRef and blue the third, so green and blue 0x7B give
        // 0x7B7B00.
        EXPECT_EQ(rgb(0, 0x7B, 0x7B), 0x7B7B00u);
        EXPECT_EQ(toPixel(0x9C0000), 0x00009Cu) << "blue 0x9C sits in the low byte of a pixel";
        // Converting there and back swaps red and blue twice, which restores the value.
        EXPECT_EQ(toColorRef(toPixel(0x123456)), 0x123456u);
        EXPECT_EQ(toPixel(0xFF123456), toPixel(0x123456)) << "the top byte is ignored";
        EXPECT_EQ(systemColor(SystemColor::StaticBackground), W);
        EXPECT_EQ(systemColor(SystemColor::StaticText), K);
    }

} // namespace
} // namespace kv::gfx
