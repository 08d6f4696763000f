// Window timers on the manual device clock: ready when due, made into a message when fetched,
// the next period counted from the fetch, one message however late the fetch.

#include "emulator/devd/TimerTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv::devd;

namespace {

constexpr std::uint32_t window = 0x10, thread = 7;

// Members are initialized in the order they are declared, so the clock must stand before the timer
// table that is built on it.
struct Timers : ::testing::Test {
    DeviceClock clock { ClockMode::manual };
    std::vector<std::uint32_t> woken;
    TimerTable timers { clock, [this](std::uint32_t threadId) { woken.push_back(threadId); } };

    void runTo(std::uint64_t time)
    {
        // Stops at each deadline on the way, so that a callback runs with the clock at its own
        // time. One jump to the end would run them all late, and anything they count from the
        // current time would be off.
        while (auto next = clock.nextDeadline()) {
            if (*next > time)
                break;
            clock.jumpTo(*next);
            clock.fireDue();
        }
        clock.jumpTo(time);
    }
};

} // namespace

TEST_F(Timers, DueTimersWakeTheirThreadAndRestartWhenFetched)
{
    timers.set(window, thread, 1, 200);
    runTo(199);
    EXPECT_FALSE(timers.take(thread, {}, true));
    runTo(200);
    EXPECT_EQ(woken, std::vector<std::uint32_t> { thread });
    EXPECT_TRUE(timers.take(thread, {}, false)) << "a peek leaves it ready";
    // The timer has been ready since 200 but is fetched at 350, so its next deadline is 350 + 200
    // = 550 and not 400.
    runTo(350);
    const auto fired = timers.take(thread, {}, true);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->wParam, 1u);
    EXPECT_EQ(fired->message, 0x113u);
    // The next period starts at the fetch (350), not at the old deadline.
    runTo(549);
    EXPECT_FALSE(timers.take(thread, {}, true));
    runTo(550);
    EXPECT_TRUE(timers.take(thread, {}, true));
}

TEST_F(Timers, ALateFetchGetsOneMessageAndKilledTimersNone)
{
    timers.set(window, thread, 1, 100);
    timers.set(window, thread, 2, 100);
    runTo(1000);
    // Both timers are ready at 1000. Each removing fetch takes one of them, and the third finds
    // none, since neither has been restarted for long enough.
    EXPECT_TRUE(timers.take(thread, { window, 0, 0 }, true));
    EXPECT_TRUE(timers.take(thread, {}, true));
    EXPECT_FALSE(timers.take(thread, {}, true)) << "ten periods passed, one message each";
    EXPECT_FALSE(timers.take(thread + 1, {}, true)) << "another thread's";
    EXPECT_TRUE(timers.kill(window, 1));
    EXPECT_FALSE(timers.kill(window, 1));
    // Timer 2 is still set at this point and goes with its window; timer 1 was killed by its id.
    timers.killWindow(window);
    runTo(5000);
    EXPECT_FALSE(timers.take(thread, {}, true));
    // Killing a timer must also cancel its deadline on the clock, or the clock would keep stopping
    // for a timer that no longer exists.
    EXPECT_FALSE(clock.nextDeadline()) << "no clock deadline left behind";
}

TEST_F(Timers, SettingAgainRestartsWithTheNewPeriod)
{
    timers.set(window, thread, 1, 500);
    runTo(400);
    // Setting the same window and id replaces the timer: the deadline at 500 is dropped and the
    // new one is 400 + 300 = 700. Had the old one stayed, the fetch at 699 would find a message.
    timers.set(window, thread, 1, 300);
    runTo(699);
    EXPECT_FALSE(timers.take(thread, {}, true));
    runTo(700);
    EXPECT_TRUE(timers.take(thread, {}, true));
}
