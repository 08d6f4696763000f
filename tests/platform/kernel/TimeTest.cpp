// Broken-down device time: calendar fields, day of week and the round trip back to milliseconds,
// across leap days and the years the handheld's clock shows.

#include "platform/kernel/Time.h"

#include <gtest/gtest.h>

using kv::kernel::fromSystemTime;
using kv::kernel::SystemTime;
using kv::kernel::toSystemTime;

TEST(Time, BrokenDownFieldsAndBack)
{
    struct Case {
        std::int64_t milliseconds;
        SystemTime expected; // year, month, day of week, day, hour, minute, second, ms
    };
    const Case cases[] = {
        { 0, { 1970, 1, 4, 1, 0, 0, 0, 0 } }, // a Thursday
        { 1199178000000, { 2008, 1, 2, 1, 9, 0, 0, 0 } }, // manual clock's boot time, a Tuesday
        { 1204329599999, { 2008, 2, 5, 29, 23, 59, 59, 999 } }, // leap day, a Friday
        { 1204329600000, { 2008, 3, 6, 1, 0, 0, 0, 0 } },
        { 946684799000, { 1999, 12, 5, 31, 23, 59, 59, 0 } },
        { -1, { 1969, 12, 3, 31, 23, 59, 59, 999 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(toSystemTime(c.milliseconds), c.expected);
        EXPECT_EQ(fromSystemTime(c.expected), c.milliseconds);
    }
}

TEST(Time, WithoutADeviceTheHostClockServes)
{
    const std::uint32_t before = kv::kernel::tickCount();
    kv::kernel::sleep(5);
    EXPECT_GE(kv::kernel::tickCount() - before, 5u);
    EXPECT_GE(kv::kernel::localTime().year, 2024);
}
