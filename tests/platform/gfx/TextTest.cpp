// Text placement checked by the bounding box of the pixels drawn, for the flag combinations
// the screens use, plus face matching, measuring, prefixes, wrapping and the glyph cache.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/FontEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::gfx {
namespace {

    constexpr ColorRef kPaper = rgb(0xFF, 0xFF, 0xFF);
    constexpr ColorRef kInk = rgb(0x10, 0x20, 0x90);

    // Builds the bold, smoothed face most of these tests draw with. The sign of the height
    // matters: negative asks for a character height, positive for the height of the whole cell.
    FontDescription tahomaBold(int height)
    {
        return FontDescription { u"Tahoma", height, 700, false, FontQuality::ClearType, 0x20 };
    }

    // A bitmap with a device context drawing into it. Tests draw through dc and read the result
    // back through bitmap, which works because the two share the same pixels once the bitmap is
    // selected. A fresh canvas per drawing keeps earlier ink out of the measured box.
    struct TextCanvas {
        Bitmap bitmap;
        DeviceContext dc = DeviceContext::createCompatible(nullptr);

        TextCanvas(int width, int height, const FontDescription& description = tahomaBold(-16))
        {
            bitmap = Bitmap::create(width, height);
            dc.selectBitmap(bitmap);
            // The whole bitmap has to be paper before any text is drawn, because inked() counts
            // whatever differs from paper as ink.
            dc.fillRect(Rect { 0, 0, width, height }, Brush::solid(kPaper));
            dc.selectFont(Font::create(description));
            dc.setTextColor(kInk);
            // With an opaque background the cell around the glyphs would be filled too;
            // transparent mode leaves just the glyph pixels to measure.
            dc.setBackgroundMode(BackgroundMode::Transparent);
        }

        // The smallest rectangle holding every pixel that is not paper.
        Rect inked() const
        {
            // The box starts empty, and unite has to ignore an empty rectangle, or the result
            // would stretch to the origin. Right and bottom are exclusive: a single inked pixel at
            // (3, 4) gives { 3, 4, 4, 5 }. An untouched canvas returns the empty box, which tests
            // use to show that nothing was drawn.
            Rect box;
            const Surface s = bitmap.surface();
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x)
                    if (s.at(x, y) != toPixel(kPaper))
                        box = box.unite(Rect::fromSize(x, y, 1, 1));
            return box;
        }

        // Collects the distinct pixel values, paper included. Text without smoothing leaves two of
        // them; smoothed text adds blends of ink and paper.
        std::set<Pixel> colours() const
        {
            std::set<Pixel> seen;
            const Surface s = bitmap.surface();
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x)
                    seen.insert(s.at(x, y));
            return seen;
        }
    };

    TEST(DrawText, PlacementFollowsTheAlignmentFlags)
    {
        // The margins around this 200 x 60 area leave room on the canvas for misplaced text to
        // show up outside it.
        const Rect area { 20, 10, 220, 70 };
        struct Case {
            const char* name;
            unsigned flags;
            enum { Left, Centre, Right } horizontal;
            enum { Top, Middle, Bottom } vertical;
        };
        // The first two cases pass the flags as plain numbers. 37 and 33 differ by 4, and the
        // expected vertical place changes from the middle to the top with it.
        const Case cases[] = {
            { "centred single line (37)", 37, Case::Centre, Case::Middle },
            { "centred top (33)", 33, Case::Centre, Case::Top },
            { "left, vertically centred", text::Left | text::VerticalCenter | text::SingleLine, Case::Left,
                Case::Middle },
            { "right, bottom", text::Right | text::Bottom | text::SingleLine, Case::Right, Case::Bottom },
        };
        for (const auto& c : cases) {
            TextCanvas canvas(240, 80);
            const TextMetrics m = canvas.dc.textMetrics();
            ASSERT_GT(m.height, 12) << c.name;
            // drawText takes the rectangle by reference and may change it, so it gets a copy and
            // the checks below keep using area.
            Rect r = area;
            canvas.dc.drawText(u"Incoming 12:45", r, c.flags);
            const Rect box = canvas.inked();
            // An empty box would make the containment check and the gap sums below meaningless, so
            // missing ink stops the test here.
            ASSERT_FALSE(box.empty()) << c.name;
            // The intersection equals the box exactly when the box lies wholly inside the area.
            EXPECT_TRUE(area.intersect(box) == box) << c.name << ": drawn outside the rectangle";

            const int leftGap = box.left - area.left;
            const int rightGap = area.right - box.right;
            switch (c.horizontal) {
            case Case::Left:
                EXPECT_LE(leftGap, 2) << c.name;
                break;
            case Case::Centre:
                // Centring is judged by comparing the two gaps. Ink from 71 to 170 leaves 51 on
                // the left and 50 on the right, a difference of 1. The slack of 3 covers the blank
                // margins of the first and last glyph and the odd pixel lost in halving.
                EXPECT_LE(std::abs(leftGap - rightGap), 3) << c.name;
                break;
            case Case::Right:
                EXPECT_LE(rightGap, 2) << c.name;
                break;
            }
            // The glyphs lie within the text cell, whose top is where the flags put it.
            int cellTop = area.top;
            // With a text height of 20 the middle case puts the cell top at 10 + (60 - 20) / 2 =
            // 30 and the bottom case puts it at 70 - 20 = 50. Top alignment keeps area.top.
            if (c.vertical == Case::Middle)
                cellTop = area.top + (area.height() - m.height) / 2;
            else if (c.vertical == Case::Bottom)
                cellTop = area.bottom - m.height;
            EXPECT_GE(box.top, cellTop) << c.name;
            EXPECT_LE(box.bottom, cellTop + m.height) << c.name;
            // The two checks above would also accept ink sitting low in the cell; this one
            // requires the capital and the digits to begin in its upper half.
            EXPECT_LE(box.top, cellTop + m.ascent / 2) << c.name << ": capitals start in the upper half";
        }
    }

    TEST(DrawText, ClipsToTheRectangleUnlessToldNotTo)
    {
        // The rectangle is 20 pixels wide in the middle of a 160 pixel canvas, and the text is
        // much wider. Being centred, it spills over both sides when nothing clips it.
        const Rect narrow { 50, 20, 70, 40 };
        TextCanvas clipped(160, 60);
        Rect r = narrow;
        clipped.dc.drawText(u"A long line of text", r, 37);
        const Rect box = clipped.inked();
        EXPECT_FALSE(box.empty());
        EXPECT_EQ(narrow.intersect(box), box);

        TextCanvas unclipped(160, 60);
        // The first drawText call had the rectangle by reference, so it is set again before reuse.
        r = narrow;
        unclipped.dc.drawText(u"A long line of text", r, 37 | text::NoClip);
        EXPECT_LT(unclipped.inked().left, narrow.left);
        EXPECT_GT(unclipped.inked().right, narrow.right);
    }

    TEST(DrawText, CalculateRectFitsTheTextAndDrawsNothing)
    {
        TextCanvas canvas(200, 200);
        const Size extent = canvas.dc.measureText(u"Enter Password:");
        // The starting rectangle is larger than the text in both directions, so the test shows
        // right and bottom being pulled in while left and top stay.
        Rect single { 5, 5, 195, 100 };
        EXPECT_EQ(canvas.dc.drawText(u"Enter Password:", single, text::SingleLine | text::CalculateRect),
            extent.height);
        EXPECT_EQ(single, (Rect { 5, 5, 5 + extent.width, 5 + extent.height }));

        // Here the height of 10 is too small for the text and has to grow. Top is 0, so the new
        // bottom equals the height that drawText returns. The width of 70 is the limit for
        // wrapping, and right may shrink but not pass it.
        Rect wrapped { 0, 0, 70, 10 };
        const int height
            = canvas.dc.drawText(u"one two three four", wrapped, text::WordBreak | text::CalculateRect);
        EXPECT_GE(height, 2 * extent.height);
        EXPECT_EQ(wrapped.bottom, height);
        EXPECT_LE(wrapped.right, 70);
        EXPECT_TRUE(canvas.inked().empty());
    }

    TEST(DrawText, WordBreakAndLineFeedsMakeLines)
    {
        struct Case {
            const char* name;
            std::u16string content;
            unsigned flags;
            // Zero means that the number of lines depends on the font's widths, so the test asks
            // just for more than one line.
            int lines;
        };
        const Case cases[] = {
            { "wrapped at blanks", u"one two three four", text::WordBreak, 0 },
            { "line feeds break without word break", u"one\ntwo\r\nthree", text::Left, 3 },
            { "single line ignores line feeds", u"one\ntwo", text::SingleLine, 1 },
        };
        for (const auto& c : cases) {
            TextCanvas canvas(200, 200);
            const int lineHeight = canvas.dc.textMetrics().height;
            Rect r { 0, 0, 70, 200 };
            const int height = canvas.dc.drawText(c.content, r, c.flags);
            if (c.lines > 0)
                EXPECT_EQ(height, c.lines * lineHeight) << c.name;
            else
                EXPECT_GT(height, lineHeight) << c.name;
            // The returned height alone would not prove that the last line was drawn. For three
            // lines of 20 the height is 60, and the ink has to span more than (3 - 1) * 20 = 40
            // pixels.
            EXPECT_GT(canvas.inked().height(), (height / lineHeight - 1) * lineHeight) << c.name;
        }
    }

    TEST(DrawText, AmpersandUnderlinesUnlessNoPrefix)
    {
        TextCanvas canvas(200, 60);
        // measureText takes the ampersand as an ordinary character, while drawText treats it as a
        // prefix unless NoPrefix is given. That makes these two widths the references for the two
        // modes.
        const int plain = canvas.dc.measureText(u"Save").width;
        const int withAmpersand = canvas.dc.measureText(u"&Save").width;
        Rect r { 0, 0, 200, 60 };
        canvas.dc.drawText(u"&Save", r, text::SingleLine | text::CalculateRect);
        EXPECT_EQ(r.width(), plain);
        r = Rect { 0, 0, 200, 60 };
        canvas.dc.drawText(u"&Save", r, text::SingleLine | text::NoPrefix | text::CalculateRect);
        EXPECT_EQ(r.width(), withAmpersand);
        // A doubled ampersand stands for one literal ampersand, so the width has to match "A&B" as
        // measured without prefix handling.
        r = Rect { 0, 0, 200, 60 };
        canvas.dc.drawText(u"A&&B", r, text::SingleLine | text::CalculateRect);
        EXPECT_EQ(r.width(), canvas.dc.measureText(u"A&B").width);

        // The underline reaches below the baseline where an unprefixed "Save" draws nothing.
        TextCanvas prefixed(200, 60);
        TextCanvas bare(200, 60);
        Rect a { 0, 0, 200, 60 }, b { 0, 0, 200, 60 };
        prefixed.dc.drawText(u"&Save", a, text::SingleLine);
        bare.dc.drawText(u"Save", b, text::SingleLine);
        EXPECT_GT(prefixed.inked().bottom, bare.inked().bottom);
    }

    TEST(DrawText, ControlCharactersTakeNoRoomAndDrawNothing)
    {
        TextCanvas canvas(200, 60);
        EXPECT_EQ(canvas.dc.measureText(u"A\tB\x01").width, canvas.dc.measureText(u"AB").width);
        TextCanvas lineEnds(200, 60);
        TextCanvas plain(200, 60);
        Rect a { 0, 0, 200, 60 }, b { 0, 0, 200, 60 };
        // The flags 37 ask for a single line, where the carriage return and line feed neither
        // break the text nor widen it. An extra advance would shift the centred text and change
        // the box.
        lineEnds.dc.drawText(u"one\r\ntwo", a, 37);
        plain.dc.drawText(u"onetwo", b, 37);
        EXPECT_EQ(lineEnds.inked(), plain.inked());
    }

    TEST(DrawText, OpaqueModeFillsTheCellWithTheBackgroundColour)
    {
        TextCanvas canvas(200, 60);
        canvas.dc.setBackgroundMode(BackgroundMode::Opaque);
        // The green differs from paper, so inked() now reports the filled cell and not just the
        // glyphs.
        canvas.dc.setBackgroundColor(rgb(0, 0xFF, 0));
        Rect r { 0, 0, 200, 60 };
        canvas.dc.drawText(u"Hi", r, text::SingleLine);
        const Size extent = canvas.dc.measureText(u"Hi");
        // Without alignment flags the cell starts at the top left corner of the rectangle and has
        // the measured size.
        EXPECT_EQ(canvas.inked(), (Rect { 0, 0, extent.width, extent.height }));
        // The extent is exclusive, so the last filled pixel lies one less in each direction; it
        // must hold background and not ink.
        EXPECT_EQ(canvas.dc.getPixel(extent.width - 1, extent.height - 1), rgb(0, 0xFF, 0));
    }

    TEST(DrawText, SmoothingFollowsTheFontQuality)
    {
        TextCanvas smooth(120, 40);
        Rect r { 0, 0, 120, 40 };
        smooth.dc.drawText(u"Wag", r, 37);
        // More than three colours means paper, ink and at least two blends between them, which
        // drawing without smoothing cannot produce.
        EXPECT_GT(smooth.colours().size(), 3u);
        // Some pixels have to be covered completely and so carry the exact ink colour, unmixed
        // with paper.
        EXPECT_TRUE(smooth.colours().count(toPixel(kInk)));

        FontDescription crisp = tahomaBold(-16);
        crisp.quality = FontQuality::NonAntialiased;
        TextCanvas sharp(120, 40, crisp);
        r = Rect { 0, 0, 120, 40 };
        sharp.dc.drawText(u"Wag", r, 37);
        // Comparing the whole set rules out blends and also proves that ink was drawn at all.
        EXPECT_EQ(sharp.colours(), (std::set<Pixel> { toPixel(kPaper), toPixel(kInk) }));
    }

    TEST(Fonts, HandheldFacesMapToInstalledFonts)
    {
        struct Case {
            FontDescription description;
            const char* file;
        };
        // The file column is matched as a part of the resolved path, so the folder is left open,
        // and for "ComicNeue-Regular" the extension as well. Weight 0 gives the regular face for
        // Tahoma, but System resolves to a bold face even with weight 0.
        const Case cases[] = {
            { FontDescription { u"Tahoma", -16, 0 }, "DejaVuSans.ttf" },
            { FontDescription { u"Tahoma", -16, 700 }, "DejaVuSans-Bold.ttf" },
            { FontDescription { u"Comic Sans MS", 20, 0 }, "ComicNeue-Regular" },
            { FontDescription { u"System", -12, 0 }, "DejaVuSansCondensed-Bold.ttf" },
        };
        auto& engine = FontEngine::instance();
        for (const auto& c : cases) {
            const auto resolved = engine.resolve(c.description);
            ASSERT_TRUE(resolved);
            EXPECT_NE(engine.faceFile(resolved->faceId).find(c.file), std::string::npos)
                << engine.faceFile(resolved->faceId);
        }
    }

    TEST(Fonts, NegativeHeightIsCharacterHeightAndPositiveIsCellHeight)
    {
        TextCanvas character(10, 10, tahomaBold(-32));
        TextCanvas cell(10, 10, tahomaBold(32));
        const TextMetrics c = character.dc.textMetrics();
        const TextMetrics p = cell.dc.textMetrics();
        EXPECT_GT(c.height, 32); // leading above the character height
        EXPECT_NEAR(p.height, 32, 1);
        // The same number gives larger glyphs when it is negative, because a positive height has
        // to hold the leading as well.
        EXPECT_GT(character.dc.measureText(u"M").width, cell.dc.measureText(u"M").width);
    }

    TEST(Fonts, ARepaintDrawsFromTheGlyphCache)
    {
        TextCanvas canvas(300, 60, tahomaBold(-23));
        Rect r { 0, 0, 300, 60 };
        canvas.dc.drawText(u"Missed calls: 3", r, 37);
        auto& engine = FontEngine::instance();
        // The engine is shared by the whole process and other tests add to its counter, so the
        // test compares two readings. The first is taken after the first drawing has filled the
        // cache.
        const auto before = engine.rasterisedGlyphs();
        // A new canvas with its own device context and font shows that the glyphs are kept in the
        // engine and not in the context that drew them first.
        TextCanvas again(300, 60, tahomaBold(-23));
        r = Rect { 0, 0, 300, 60 };
        again.dc.drawText(u"Missed calls: 3", r, 37);
        EXPECT_EQ(engine.rasterisedGlyphs(), before);
        // The same box confirms that the second drawing really took place and was not merely
        // skipped.
        EXPECT_EQ(again.inked(), canvas.inked());
    }

} // namespace
} // namespace kv::gfx
