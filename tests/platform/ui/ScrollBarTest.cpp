// Scroll information kept within its range, the bar's parts and what a tap on each part means.

#include "platform/ui/ScrollBar.h"

#include <gtest/gtest.h>

namespace kv::ui {
namespace {

    // Marks range, page and position as given, so setInfo takes all three. The last field stays 0.
    ScrollInfo all(int minimum, int maximum, unsigned page, int position)
    {
        return ScrollInfo { scrollInfoMask::range | scrollInfoMask::page | scrollInfoMask::position, minimum,
            maximum, page, position, 0 };
    }

    TEST(ScrollBar, PageAndPositionStayWithinTheRange)
    {
        struct Case {
            ScrollInfo set;
            int position;
            unsigned page;
            int last;
        };
        // With a page, the last position is maximum - page + 1, so that the page ends on the
        // maximum: 99 - 10 + 1 = 90 and 20 - 4 + 1 = 17. A page of 50 in the range 0 to 9 is cut
        // to 10, which leaves position 0 alone.
        const Case cases[] = {
            { all(0, 99, 10, 50), 50, 10, 90 },
            { all(0, 99, 10, 95), 90, 10, 90 }, // the page's last line stays on the range's last
            { all(0, 99, 0, 120), 99, 0, 99 }, // without a page the position reaches the maximum
            { all(0, 9, 50, 3), 0, 10, 0 }, // a page larger than the range shrinks to it
            { all(5, 20, 4, -3), 5, 4, 17 },
            { all(0, 0, 0, 0), 0, 0, 0 }, // the reset of a full-screen dialog
        };
        for (const Case& c : cases) {
            ScrollBar bar(true);
            SCOPED_TRACE(
                testing::Message() << c.set.minimum << ".." << c.set.maximum << " page " << c.set.page);
            // The return value is the position after it was brought into range, not the one asked
            // for.
            EXPECT_EQ(bar.setInfo(c.set), c.position);
            EXPECT_EQ(bar.info().page, c.page);
            EXPECT_EQ(bar.lastPosition(), c.last);
        }

        ScrollBar bar(true);
        bar.setInfo(all(0, 99, 10, 40));
        // The zeros for range and page are not marked in the mask and so are ignored; taken
        // literally they would pull the position to 0.
        EXPECT_EQ(bar.setInfo(ScrollInfo { scrollInfoMask::position, 0, 0, 0, 70, 0 }), 70)
            << "a position alone keeps range and page";
        // The page of 10 is kept, so the last position becomes 49 - 10 + 1 = 40 and 70 no longer
        // fits.
        EXPECT_EQ(bar.setInfo(ScrollInfo { scrollInfoMask::range, 0, 49, 0, 0, 0 }), 40)
            << "a smaller range pulls the position back";
        EXPECT_EQ(bar.info().maximum, 49);
    }

    TEST(ScrollBar, ATapMeansLinePageOrThumb)
    {
        ScrollBar bar(true);
        // The last position is 99 - 20 + 1 = 80, the divisor in the thumb's place below.
        bar.setInfo(all(0, 99, 20, 40));
        const gfx::Rect area { 0, 0, 13, 213 }; // 13-pixel arrows, a 187-pixel track
        const gfx::Rect grip = bar.thumb(area);
        // The thumb takes the page's share of the track: 187 * 20 / 100 = 37. The other 150 pixels
        // stand for positions 0 to 80, so position 40 puts its top at 13 + 75 = 88.
        EXPECT_EQ(grip.height(), 187 * 20 / 100);
        EXPECT_EQ(grip.top, 13 + (187 - grip.height()) * 40 / 80);

        struct Case {
            gfx::Point point;
            std::optional<std::uint32_t> code;
        };
        // With the thumb at y 88 to 125, y = 20 lies between the upper arrow and the thumb, and
        // 190 between the thumb and the lower arrow at 200. The point at x = 20 is outside the
        // 13-pixel bar and has no code.
        for (const Case& c :
            { Case { { 6, 2 }, scrollCode::lineUp }, Case { { 6, 210 }, scrollCode::lineDown },
                Case { { 6, 20 }, scrollCode::pageUp }, Case { { 6, 190 }, scrollCode::pageDown },
                Case { { 6, grip.top + 1 }, scrollCode::thumbTrack }, Case { { 20, 100 }, std::nullopt } }) {
            SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
            EXPECT_EQ(bar.hitTest(area, c.point), c.code);
        }

        const gfx::Point grab { 6, grip.top + 2 };
        EXPECT_EQ(bar.positionForDrag(area, grab, grab, 40), 40);
        EXPECT_EQ(bar.positionForDrag(area, grab, { 6, grab.y + 1000 }, 40), 80)
            << "clamped to the last position";
        EXPECT_EQ(bar.positionForDrag(area, grab, { 6, grab.y - 1000 }, 40), 0);
        // A quarter of the 150 free pixels is 37, worth 37 * 80 / 150 = 19.7 positions. Added to
        // 40 and rounded to the nearest, that gives 60.
        EXPECT_EQ(bar.positionForDrag(area, grab, { 6, grab.y + (187 - grip.height()) / 4 }, 40), 60);
    }

    TEST(ScrollBar, ABarWithNothingToScrollTakesNoTaps)
    {
        ScrollBar bar(false);
        // A page of 10 covers 0 to 9 entirely, so the last position is 0. The thumb is then empty,
        // and even a point inside the bar gets no code.
        bar.setInfo(all(0, 9, 10, 0));
        EXPECT_TRUE(bar.inert());
        EXPECT_TRUE(bar.thumb(gfx::Rect { 0, 0, 200, 13 }).empty());
        EXPECT_EQ(bar.hitTest(gfx::Rect { 0, 0, 200, 13 }, { 5, 5 }), std::nullopt);
    }

} // namespace
} // namespace kv::ui
