/*
 * Checks the conversion between logical units, 96 to the inch, and pixels, and the layout records
 * that rely on it. The results depend on two pieces of global state, the display DPI and the
 * current screen, which the tests set before they ask for a value. The fixture sets both to fixed
 * values after each test, so that no test inherits the resolution of another.
 */
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/Layout.h"
#include "platform/gfx/Screen.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

    class ScaleTest : public ::testing::Test {
    protected:
        void TearDown() override
        {
            setDisplayDpi({ 96, 96 });
            gfx::Screen::setCurrent(gfx::Screen::create(480, 640, 192, 192));
        }

        void useScreen(int width, int height, int dpi)
        {
            // The screen and the scaling DPI are set separately and must agree here: 480 pixels at
            // 192 DPI are expected as 240 logical units.
            gfx::Screen::setCurrent(gfx::Screen::create(width, height, dpi, dpi));
            setDisplayDpi({ dpi, dpi });
        }
    };

    TEST_F(ScaleTest, ScalesRoundingHalfAwayFromZero)
    {
        struct Case {
            int dpi;
            int logical;
            int pixels;
        };
        const Case cases[] = {
            { 96, 22, 22 },
            { 192, 22, 44 },
            { 131, 22, 30 },
            { 192, -3, -6 },
            { 131, -22, -30 },
            { 144, 1, 2 }, // 1.5 rounds up
            { 144, -1, -2 }, // and away from zero below it
            { 120, 2, 3 }, // 2.5
            { 96, 0, 0 },
        };
        for (const Case& c : cases) {
            // The other axis stays at 96, where scaling changes nothing, so reading the wrong axis
            // at 192 would return 22 instead of 44.
            setDisplayDpi({ c.dpi, 96 });
            EXPECT_EQ(ScaleX(c.logical), c.pixels) << c.logical << " at " << c.dpi;
            setDisplayDpi({ 96, c.dpi });
            EXPECT_EQ(ScaleY(c.logical), c.pixels) << c.logical << " at " << c.dpi;
        }
    }

    TEST_F(ScaleTest, LogicalSizeAndOrientationFollowTheScreen)
    {
        struct Case {
            int width, height, dpi;
            int logicalWidth, logicalHeight;
            bool landscape;
        };
        // In the last row 480 * 96 / 131 is 351.76 and 800 * 96 / 131 is 586.26, so one value
        // rounds up and the other down.
        const Case cases[] = {
            { 480, 640, 192, 240, 320, false },
            { 640, 480, 192, 320, 240, true },
            { 240, 320, 96, 240, 320, false },
            { 240, 240, 96, 240, 240, true }, // square screens count as landscape
            { 480, 800, 131, 352, 586, false },
        };
        for (const Case& c : cases) {
            useScreen(c.width, c.height, c.dpi);
            EXPECT_EQ(LogicalWidth(), c.logicalWidth) << c.width << "x" << c.height;
            EXPECT_EQ(LogicalHeight(), c.logicalHeight) << c.width << "x" << c.height;
            EXPECT_EQ(IsLandscape(), c.landscape) << c.width << "x" << c.height;
        }
    }

    TEST_F(ScaleTest, LayoutTablesFollowTheOrientationAndShareEdges)
    {
        static constexpr LayoutRecord portrait[] = { { 1, 10, 20, 45, 45 }, { 2, 55, 20, 45, 45 } };
        static constexpr LayoutRecord landscape[] = { { 1, 200, 5, 45, 45 } };
        constexpr LayoutPair pair { portrait, landscape };

        useScreen(480, 640, 131);
        ASSERT_EQ(pair.current().size(), 2u);
        // Each edge converts on its own: neighbours meet exactly, whatever the rounding.
        EXPECT_EQ(toPixels(pair.current()[0]).right, toPixels(pair.current()[1]).left);
        // The bottom edge is (20 + 45) * 131 / 96 = 88.7, hence 89. Scaling the height by itself
        // would give 27 + 61 = 88.
        EXPECT_EQ(toPixels(portrait[0]), (gfx::Rect { 14, 27, 75, 89 }));

        useScreen(640, 480, 192);
        ASSERT_EQ(pair.current().size(), 1u);
        EXPECT_EQ(toPixels(pair.current()[0]), (gfx::Rect { 400, 10, 490, 100 }));
    }

} // namespace
} // namespace kv
