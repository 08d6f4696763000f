// System metrics follow the screen's resolution; system colours answer with or without the
// handheld's index flag.

#include "platform/ui/SystemMetrics.h"

#include "platform/gfx/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::ui {
namespace {

    TEST(SystemMetrics, ScalingRoundsHalfAwayFromZero)
    {
        struct Case {
            int size96, dpi, expected;
        };
        // The size is multiplied by dpi / 96 and rounded: 22 * 131 / 96 = 30.02 gives 30. 1 at 144
        // is 1.5 and gives 2; -1 gives -2, so negative sizes mirror positive ones.
        for (const Case& c : { Case { 22, 96, 22 }, Case { 22, 192, 44 }, Case { 22, 131, 30 },
                 Case { -3, 192, -6 }, Case { 1, 144, 2 }, Case { -1, 144, -2 }, Case { 0, 192, 0 } }) {
            SCOPED_TRACE(testing::Message() << c.size96 << " at " << c.dpi);
            EXPECT_EQ(scaleToScreen(c.size96, c.dpi), c.expected);
        }
    }

    TEST(SystemMetrics, SizesAtTheScreensResolution)
    {
        ::unsetenv("KV_DEVICE_SOCKET");
        // The current screen is shared by the whole process, so it is kept here and put back at
        // the end. The checks in between are EXPECTs, which do not leave the test when they fail.
        const auto previous = gfx::Screen::current();
        struct Case {
            int width, height, dpi;
            int scrollWidth, border, smallIcon;
        };
        // The second screen has twice the dpi, so the bar width, border and icon size double, 13
        // to 26 for instance. The screen's width and height are reported in its own pixels.
        for (const Case& c : { Case { 240, 320, 96, 13, 1, 16 }, Case { 480, 640, 192, 26, 2, 32 } }) {
            SCOPED_TRACE(c.dpi);
            gfx::Screen::setCurrent(gfx::Screen::create(c.width, c.height, c.dpi, c.dpi));
            EXPECT_EQ(systemMetric(metric::screenWidth), c.width);
            EXPECT_EQ(systemMetric(metric::screenHeight), c.height);
            EXPECT_EQ(systemMetric(metric::verticalScrollWidth), c.scrollWidth);
            EXPECT_EQ(systemMetric(metric::borderWidth), c.border);
            EXPECT_EQ(systemMetric(metric::smallIconWidth), c.smallIcon);
            EXPECT_EQ(systemMetric(1000), 0) << "an unknown index";
        }
        gfx::Screen::setCurrent(previous);
    }

    TEST(SystemMetrics, ColoursWithOrWithoutTheIndexFlag)
    {
        EXPECT_EQ(systemColor(sysColor::staticText), gfx::rgb(0, 0, 0));
        EXPECT_EQ(systemColor(sysColor::staticBackground | sysColor::indexFlag), gfx::rgb(0xFF, 0xFF, 0xFF));
        // The flag must not change which colour is found, so both forms of the index give the same
        // answer.
        EXPECT_EQ(systemColor(sysColor::highlight), systemColor(sysColor::highlight | sysColor::indexFlag));
        // An index without a colour gives black rather than an error.
        EXPECT_EQ(systemColor(99), gfx::rgb(0, 0, 0));
    }

} // namespace
} // namespace kv::ui
