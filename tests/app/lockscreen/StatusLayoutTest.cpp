/*
 * Runs layoutStatus over tables of screen sizes, places, shown lines and counter counts, and
 * compares the result with fixed pixel values. The first test covers the vertical side: which line
 * slot the time and the date take, and where the counter row starts beneath or without them. The
 * second covers how the counter icons spread across the width.
 */
#include "app/lockscreen/StatusLayout.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

    // A 240 × 320 logical screen (VGA and QVGA portrait alike): the middle line starts at (320 − 95) / 2.
    constexpr int width = 240;
    constexpr int height = 320;

    TEST(StatusLayoutTest, LinesAndCounterRowFollowThePlaceAndWhatIsShown)
    {
        struct Case {
            const char* name;
            int place;
            bool time;
            bool date;
            // At the bottom place one counter moves the lines up as far as four do: the first line
            // starts at 154 instead of 194.
            int counters;
            gfx::Rect timeLine;
            gfx::Rect dateLine;
            int countersTop;
        };
        // The first line slot is 50 high and the second 30, with 5 between them: 112 + 50 = 162,
        // 162 + 5 = 167, 167 + 30 = 197. The counter row starts where the last shown line ends.
        const Case cases[] = {
            { "middle, both", 1, true, true, 0, { 0, 112, 240, 162 }, { 0, 167, 240, 197 }, 197 },
            { "top, both", 0, true, true, 4, { 0, 10, 240, 60 }, { 0, 65, 240, 95 }, 95 },
            { "top, date alone takes the first line", 0, false, true, 1, {}, { 0, 10, 240, 60 }, 60 },
            { "middle, date alone takes the first line", 1, false, true, 0, {}, { 0, 112, 240, 162 }, 162 },
            { "bottom with counters", 2, true, true, 4, { 0, 154, 240, 204 }, { 0, 209, 240, 239 }, 239 },
            { "bottom, e-mail alone moves like any counter", 2, true, true, 1, { 0, 154, 240, 204 },
                { 0, 209, 240, 239 }, 239 },
            { "bottom, time alone takes the second line", 2, true, false, 1, { 0, 209, 240, 239 }, {}, 239 },
            { "bottom, date alone takes the second line", 2, false, true, 1, {}, { 0, 209, 240, 239 }, 239 },
            { "bottom without counters", 2, true, true, 0, { 0, 194, 240, 244 }, { 0, 249, 240, 279 }, 279 },
            { "bottom, counters without lines sit below", 2, false, false, 2, {}, {}, 234 },
            { "middle, counters without lines sit above", 1, false, false, 2, {}, {}, 132 },
            { "top, counters without lines", 0, false, false, 3, {}, {}, 30 },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            const StatusLayout layout
                = layoutStatus({ width, height, test.place, test.time, test.date, test.counters });
            // The rectangle of a hidden line is left unchecked, so the {} entries in the table are
            // not expectations.
            if (test.time) {
                EXPECT_EQ(layout.timeLine, test.timeLine);
            }
            if (test.date) {
                EXPECT_EQ(layout.dateLine, test.dateLine);
            }
            EXPECT_EQ(layout.countersTop, test.countersTop);
        }
    }

    TEST(StatusLayoutTest, CounterIconsSpreadOverTheWidth)
    {
        struct Case {
            int width;
            int counters;
            std::vector<int> lefts;
        };
        // Rounding may make the steps differ by a pixel: 9, 69, 128 and 187 lie 60, 59 and 59
        // apart, so four icons span the same stretch as three.
        const Case cases[] = {
            { 240, 0, {} },
            { 240, 1, { 98 } }, // centred: 98 + 22 = 120
            { 240, 2, { 49, 138 } },
            { 240, 3, { 9, 98, 187 } },
            { 240, 4, { 9, 69, 128, 187 } }, // the last ends 9 from the right edge
            { 320, 4, { 9, 95, 181, 267 } },
            { 321, 2, { 69, 192 } },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.width << " wide, " << test.counters << " counters");
            EXPECT_EQ(
                layoutStatus({ test.width, 320, 1, true, true, test.counters }).counterLefts, test.lefts);
        }
    }

} // namespace
} // namespace kv
