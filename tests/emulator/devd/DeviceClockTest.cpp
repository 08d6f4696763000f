// The manual clock's deadline queue: earliest first, ties in the order they were set, cancelled
// timers never fire, and time never runs backwards.

#include "emulator/devd/DeviceClock.h"

#include <gtest/gtest.h>

#include <string>

using kv::devd::ClockMode;
using kv::devd::DeviceClock;

TEST(DeviceClock, DeadlinesFireInOrderAndOnlyWhenDue)
{
    DeviceClock clock(ClockMode::manual);
    std::string fired;
    clock.schedule(300, [&] { fired += "c"; });
    clock.schedule(100, [&] { fired += "a"; });
    clock.schedule(100, [&] { fired += "b"; });
    const auto cancelled = clock.schedule(200, [&] { fired += "x"; });
    // A timer set while firing, already due, still fires in the same pass.
    clock.schedule(300, [&] { clock.schedule(250, [&] { fired += "d"; }); });
    clock.cancel(cancelled);

    EXPECT_EQ(clock.nextDeadline(), 100u);
    clock.fireDue();
    EXPECT_EQ(fired, "");
    clock.jumpTo(299);
    clock.fireDue();
    EXPECT_EQ(fired, "ab");
    clock.jumpTo(300);
    clock.fireDue();
    EXPECT_EQ(fired, "abcd");
    EXPECT_FALSE(clock.nextDeadline());

    clock.jumpTo(10);
    EXPECT_EQ(clock.now(), 300u);
}

TEST(DeviceClock, LocalTimeIsSetAndMovesWithTheClock)
{
    DeviceClock clock(ClockMode::manual);
    EXPECT_EQ(clock.localTimeMs(), DeviceClock::manualBootLocalTimeMs);
    clock.jumpTo(1000);
    clock.setLocalTime(5'000'000);
    EXPECT_EQ(clock.localTimeMs(), 5'000'000);
    clock.jumpTo(1500);
    EXPECT_EQ(clock.localTimeMs(), 5'000'500);
    EXPECT_EQ(clock.systemTimeMs(), 5'000'500); // the manual clock's zone is UTC
    EXPECT_EQ(clock.tickCount(), 1500u);
}

TEST(DeviceClock, SuspendStopsTheTickTimelineButNotLocalTimeOrWakeUps)
{
    DeviceClock clock(ClockMode::manual);
    std::string fired;
    clock.schedule(1000, [&] { fired += "t"; });
    clock.scheduleAtLocalTime(DeviceClock::manualBootLocalTimeMs + 5000, [&] {
        fired += "w";
        clock.resume();
    });
    clock.jumpTo(400);
    clock.suspend();
    clock.suspend();
    // Asleep, only the wake-up counts.
    EXPECT_EQ(clock.nextDeadline(), 5000u);
    clock.jumpTo(4999);
    clock.fireDue();
    EXPECT_EQ(fired, "");
    EXPECT_EQ(clock.now(), 400u);
    EXPECT_EQ(clock.localTimeMs(), DeviceClock::manualBootLocalTimeMs + 4999);

    clock.jumpTo(5000);
    clock.fireDue();
    EXPECT_EQ(fired, "w");
    EXPECT_FALSE(clock.suspended());
    // The tick timer still has 600 ms to go, counted from the wake-up.
    EXPECT_EQ(clock.now(), 400u);
    EXPECT_EQ(clock.nextDeadline(), 5600u);
    clock.jumpTo(5599);
    clock.fireDue();
    EXPECT_EQ(fired, "w");
    clock.jumpTo(5600);
    clock.fireDue();
    EXPECT_EQ(fired, "wt");
    EXPECT_EQ(clock.tickCount(), 1000u);
}

TEST(DeviceClock, WakeUpsFollowTheLocalTimeWhenItIsSet)
{
    DeviceClock clock(ClockMode::manual);
    bool fired = false;
    const std::int64_t eight = 1'200'000'000'000;
    clock.scheduleAtLocalTime(eight, [&] { fired = true; });
    clock.setLocalTime(eight - 60'000);
    EXPECT_EQ(clock.nextDeadline(), 60'000u);
    clock.setLocalTime(eight + 1);
    EXPECT_EQ(clock.nextDeadline(), 0u);
    clock.fireDue();
    EXPECT_TRUE(fired);
}
