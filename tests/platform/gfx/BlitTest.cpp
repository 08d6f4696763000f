// Pixel-exact results of copies, stretches, transparent copies, pattern brushes and raster
// operations, on small bitmaps whose every pixel is known.

#include "platform/gfx/DeviceContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::gfx {
namespace {

    // The lowest byte of a ColorRef is red, so this is red 0, green 0x7B, blue 0x7B.
    constexpr ColorRef kSkinKey = 0x7B7B00;

    // Rows of colours, top to bottom, as a memory context with that bitmap selected.
    struct Canvas {
        DeviceContext dc = DeviceContext::createCompatible(nullptr);
        Bitmap bitmap;

        // Needs at least one row, and no row longer than the first, whose length sets the width of
        // the bitmap.
        explicit Canvas(const std::vector<std::vector<ColorRef>>& rows)
        {
            bitmap = Bitmap::create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
            for (std::size_t y = 0; y < rows.size(); ++y)
                for (std::size_t x = 0; x < rows[y].size(); ++x)
                    bitmap.surface().set(static_cast<int>(x), static_cast<int>(y), toPixel(rows[y][x]));
            dc.selectBitmap(bitmap);
        }

        // Builds a uniform grid and hands it to the constructor above, so both ways of making a
        // canvas share one path.
        Canvas(int width, int height, ColorRef fill)
            : Canvas(std::vector<std::vector<ColorRef>>(static_cast<std::size_t>(height),
                std::vector<ColorRef>(static_cast<std::size_t>(width), fill)))
        {
        }

        // Reads back through the context, not the raw surface, so the results are ColorRef values
        // that compare directly with the rows given to the constructor.
        std::vector<std::vector<ColorRef>> rows() const
        {
            std::vector<std::vector<ColorRef>> out(static_cast<std::size_t>(bitmap.height()));
            for (int y = 0; y < bitmap.height(); ++y)
                for (int x = 0; x < bitmap.width(); ++x)
                    out[static_cast<std::size_t>(y)].push_back(dc.getPixel(x, y));
            return out;
        }
    };

    // Y has three different channel values, so a swapped or lost channel shows up, which the pure
    // colours would not always reveal.
    constexpr ColorRef R = rgb(0xFF, 0, 0), G = rgb(0, 0xFF, 0), B = rgb(0, 0, 0xFF),
                       W = rgb(0xFF, 0xFF, 0xFF), K = rgb(0, 0, 0), Y = rgb(0x12, 0x34, 0x56);

    TEST(BitBlt, SourceCopyPlacesAndClipsAtEveryEdge)
    {
        Canvas source({ { R, G }, { B, Y } });
        Canvas target(3, 3, W);
        // Placed partly outside the target at the top left: only the source's bottom-right pixel lands.
        EXPECT_TRUE(target.dc.bitBlt(-1, -1, 2, 2, source.dc, 0, 0, rop::SourceCopy));
        // Source (1, 1) moves to (0, 0), which is Y; the other three source pixels would land at a
        // negative coordinate.
        EXPECT_EQ(
            target.rows(), (std::vector<std::vector<ColorRef>> { { Y, W, W }, { W, W, W }, { W, W, W } }));
        // Reading past the source's right edge leaves the destination alone there.
        EXPECT_TRUE(target.dc.bitBlt(1, 1, 3, 2, source.dc, 0, 0, rop::SourceCopy));
        // The 2 x 2 source fills columns 1 and 2 of rows 1 and 2, and the Y from the first copy
        // stays in the corner.
        EXPECT_EQ(
            target.rows(), (std::vector<std::vector<ColorRef>> { { Y, W, W }, { W, R, G }, { W, B, Y } }));
    }

    TEST(BitBlt, CopyWithinOneBitmapReadsTheOriginalPixels)
    {
        // Source and destination overlap by two pixels. A plain copy from left to right would read
        // pixels it had just written and give R, R, R, R.
        Canvas canvas({ { R, G, B, Y } });
        EXPECT_TRUE(canvas.dc.bitBlt(1, 0, 3, 1, canvas.dc, 0, 0, rop::SourceCopy));
        EXPECT_EQ(canvas.rows(), (std::vector<std::vector<ColorRef>> { { R, R, G, B } }));
    }

    TEST(BitBlt, RasterOperationsFollowTheirIndexByte)
    {
        // The red bytes of pattern, source and destination (0xAA, 0x3C, 0xF0) contain all eight
        // combinations of three bits between them, so a single pixel tests the whole truth table
        // of an operation.
        const ColorRef d = rgb(0xF0, 0x0F, 0x33);
        const ColorRef s = rgb(0x3C, 0xC3, 0x55);
        const ColorRef p = rgb(0xAA, 0x55, 0x0F);
        struct Case {
            std::uint32_t code;
            ColorRef expected;
        };
        // Bits 16 to 23 of a code are its truth table, indexed by pattern * 4 + source * 2 +
        // destination. For example 0xB8 has bits 3, 4, 5 and 7 set: with the source bit clear the
        // result follows the pattern (4, 5), with it set it follows the destination (3, 7).
        const Case cases[] = {
            { rop::SourceCopy, s },
            { 0x00EE00C6, d | s }, // the image button's code: index 0xEE with unusual low bits
            { rop::SourcePaint, d | s }, { rop::SourceAnd, d & s }, { rop::SourceInvert, d ^ s },
            { rop::NotSourceCopy, ~s & 0xFFFFFF }, { rop::DestinationInvert, ~d & 0xFFFFFF },
            { rop::PatternCopy, p }, { rop::PatternInvert, p ^ d }, { rop::Blackness, 0 },
            { rop::Whiteness, 0xFFFFFF },
            { 0x00B8074A, (p & ~s) | (d & s) }, // pattern where source is clear, destination where set
        };
        for (const auto& c : cases) {
            // Both canvases are made anew for each case, since an operation overwrites the
            // destination the next one needs.
            Canvas source(1, 1, s);
            Canvas target(1, 1, d);
            // Selected for every case, so an operation that should ignore the pattern would show
            // it if it did not.
            target.dc.selectBrush(Brush::solid(p));
            EXPECT_TRUE(target.dc.bitBlt(0, 0, 1, 1, source.dc, 0, 0, c.code));
            EXPECT_EQ(target.dc.getPixel(0, 0), c.expected) << std::hex << c.code;
        }
    }

    TEST(BitBlt, ImageButtonOrOperationKeepsWhatIsBeneath)
    {
        // A button face with black where the background should show through.
        Canvas face({ { K, R }, { B, K } });
        // OR with black changes nothing, so Y survives at (0, 0) and G at (1, 1); the coloured
        // pixels mix with what is beneath them.
        Canvas target({ { Y, Y }, { G, G } });
        EXPECT_TRUE(target.dc.stretchBlt(0, 0, 2, 2, face.dc, 0, 0, 2, 2, 0x00EE00C6));
        EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { Y, R | Y }, { B | G, G } }));
    }

    TEST(StretchBlt, EnlargingRepeatsEachPixel)
    {
        Canvas source({ { R, G }, { B, Y } });
        Canvas target(4, 4, W);
        // Each source pixel covers a 2 x 2 block, without blending at the borders.
        EXPECT_TRUE(target.dc.stretchBlt(0, 0, 4, 4, source.dc, 0, 0, 2, 2, rop::SourceCopy));
        EXPECT_EQ(target.rows(),
            (std::vector<std::vector<ColorRef>> {
                { R, R, G, G }, { R, R, G, G }, { B, B, Y, Y }, { B, B, Y, Y } }));
    }

    TEST(StretchBlt, ShrinkingKeepsEveryOtherPixelFromTheFirst)
    {
        Canvas source({ { R, G, B, Y }, { W, K, W, K }, { G, R, Y, B }, { K, W, K, W } });
        Canvas target(2, 2, W);
        EXPECT_TRUE(target.dc.stretchBlt(0, 0, 2, 2, source.dc, 0, 0, 4, 4, rop::SourceCopy));
        // Columns and rows 0 and 2 survive by floor(i * 4 / 2). An averaging filter would produce
        // colours that are not in the source at all.
        EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { R, B }, { G, Y } }));
    }

    TEST(StretchBlt, UnevenScaleAndSourceOffset)
    {
        // The K at x = 0 lies outside the source rectangle, so it would appear in the result if
        // the offset were ignored.
        Canvas source({ { K, R, G } });
        Canvas target(5, 1, W);
        // Two source pixels from x = 1 over five: 0,0,0,1,1 by floor(i * 2 / 5).
        EXPECT_TRUE(target.dc.stretchBlt(0, 0, 5, 1, source.dc, 1, 0, 2, 1, rop::SourceCopy));
        EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { R, R, R, G, G } }));
    }

    TEST(StretchBlt, NegativeSizesAreRefusedAndEmptyOnesDrawNothing)
    {
        Canvas source(2, 2, R);
        Canvas target(2, 2, W);
        // A negative width is an error here and does not mirror the image.
        EXPECT_FALSE(target.dc.stretchBlt(0, 0, -2, 2, source.dc, 0, 0, 2, 2, rop::SourceCopy));
        // An empty source rectangle counts as success. The check below shows that neither call
        // touched a pixel.
        EXPECT_TRUE(target.dc.stretchBlt(0, 0, 2, 2, source.dc, 0, 0, 0, 2, rop::SourceCopy));
        EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { W, W }, { W, W } }));
    }

    TEST(TransparentBlt, KeyColourPixelsAreLeftOutExactly)
    {
        struct Case {
            const char* name;
            ColorRef key;
            // Differs from the key by one in a single channel, so a comparison with tolerance or
            // reduced colour depth would wrongly drop it.
            ColorRef nearKey;
        };
        const Case cases[] = {
            { "skin key", kSkinKey, 0x7B7B01 },
            { "black key of the call band", K, rgb(0, 0, 1) },
        };
        for (const auto& c : cases) {
            Canvas image({ { c.key, R }, { c.nearKey, c.key } });
            Canvas target(2, 2, Y);
            EXPECT_TRUE(target.dc.transparentBlt(0, 0, 2, 2, image.dc, 0, 0, 2, 2, c.key));
            // The two key pixels, on the diagonal, leave the Y beneath, while the near key is
            // copied unchanged.
            EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { Y, R }, { c.nearKey, Y } }))
                << c.name;
        }
    }

    TEST(TransparentBlt, ScalesTheWholeImageIntoTheRectangle)
    {
        Canvas image({ { kSkinKey, R } });
        Canvas target(4, 2, Y);
        // This call takes the bitmap itself, not a context holding it. One source pixel covers 2 x
        // 2 target pixels, and the key is left out over its whole enlarged block.
        EXPECT_TRUE(target.dc.transparentBlt(0, 0, 4, 2, image.bitmap, 0, 0, 2, 1, kSkinKey));
        EXPECT_EQ(target.rows(), (std::vector<std::vector<ColorRef>> { { Y, Y, R, R }, { Y, Y, R, R } }));
    }

    TEST(PatternBrush, CutFromTheBackgroundShowsWhatLiesBehindAControl)
    {
        // A 6 x 4 background; a control at (2, 1) of size 3 x 2 gets its brush from that area.
        Canvas background(
            { { R, G, B, Y, K, W }, { G, B, Y, K, W, R }, { B, Y, K, W, R, G }, { Y, K, W, R, G, B } });
        const Rect control = Rect::fromSize(2, 1, 3, 2);
        Canvas cut(control.width(), control.height(), K);
        // Takes columns 2 to 4 of background rows 1 and 2, which are Y, K, W and K, W, R.
        ASSERT_TRUE(cut.dc.bitBlt(0, 0, 3, 2, background.dc, control.left, control.top, rop::SourceCopy));
        const Brush brush = Brush::pattern(cut.bitmap);
        cut = Canvas(1, 1, K); // the bitmap may go at once: the brush keeps its own copy

        // The control draws through a context whose origin is its own top-left on the dialog surface.
        Canvas dialog(6, 4, W);
        DeviceCaps caps;
        DeviceContext controlDc = DeviceContext::forSurface(dialog.bitmap.surface(), caps, control);
        // The rectangle is in the control's own coordinates, so (0, 0) lands at (2, 1) on the
        // dialog. The brush starts at that same origin, which makes the cut area reappear exactly
        // where it was taken.
        EXPECT_TRUE(controlDc.fillRect(Rect { 0, 0, 3, 2 }, brush));
        EXPECT_EQ(dialog.rows(),
            (std::vector<std::vector<ColorRef>> {
                { W, W, W, W, W, W }, { W, W, Y, K, W, W }, { W, W, K, W, R, W }, { W, W, W, W, W, W } }));
    }

    TEST(PatternBrush, TilesFromTheContextOriginInFillsAndPatternCopies)
    {
        Canvas tile({ { R, G }, { B, Y } });
        const Brush brush = Brush::pattern(tile.bitmap);
        Canvas target(3, 3, W);
        // The tile is anchored at the context's origin, not at the filled rectangle: (1, 1) takes
        // tile pixel (1, 1), Y, and (2, 2) wraps round to tile pixel (0, 0), R.
        EXPECT_TRUE(target.dc.fillRect(Rect { 1, 1, 3, 3 }, brush));
        target.dc.selectBrush(brush);
        // Goes through the selected brush, where the fill was given its brush directly; the same
        // anchoring puts R at (0, 0).
        EXPECT_TRUE(target.dc.patBlt(0, 0, 1, 1, rop::PatternCopy));
        EXPECT_EQ(
            target.rows(), (std::vector<std::vector<ColorRef>> { { R, W, W }, { W, Y, B }, { W, G, R } }));
    }

    TEST(PatBlt, RefusesOperationsThatNeedASource)
    {
        Canvas target(1, 1, W);
        // A pattern copy has no source to read, so an operation that depends on one must fail
        // instead of drawing something arbitrary.
        EXPECT_FALSE(target.dc.patBlt(0, 0, 1, 1, rop::SourceCopy));
        // Needs the destination only, and turns the white pixel black.
        EXPECT_TRUE(target.dc.patBlt(0, 0, 1, 1, rop::DestinationInvert));
        EXPECT_EQ(target.dc.getPixel(0, 0), K);
    }

} // namespace
} // namespace kv::gfx
