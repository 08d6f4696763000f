// Named mutexes across processes: "already exists" to the second creator, freed when the
// holder ends by exit or kill, abandoned to a waiter.

#include "tests/emulator/devd/RunningDevice.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kv::devd::test::RunningDevice;

TEST(DevdMutex, SecondCreatorIsToldItAlreadyExists)
{
    // The device's clock is manual, so a program given a time to hold ends only after the test
    // advances the clock that far.
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t holder = device.run(u"hold Korvalo_Main 0");
    // Lets the first program reach a resting point before the second starts, which fixes the order
    // of the two creates.
    ASSERT_TRUE(device.control().sync());
    const std::uint32_t second = device.run(u"hold Korvalo_Main 0");
    // 183 is the Win32 code ERROR_ALREADY_EXISTS, which the program hands back as its exit code.
    EXPECT_EQ(device.control().wait(second).value(), 183);
    // Names are exact: another spelling is another mutex.
    const std::uint32_t other = device.run(u"hold korvalo_main 10");
    ASSERT_TRUE(device.control().advance(10ms));
    EXPECT_EQ(device.control().wait(other).value(), 0);
    // The kill succeeding shows that the first holder was still running, so the 183 came from a
    // live mutex and not a leftover name.
    EXPECT_TRUE(device.control().kill(holder));
}

TEST(DevdMutex, NameIsFreedWhenTheHolderEnds)
{
    struct Case {
        const char* how;
        bool kill;
    };
    for (const Case& c : { Case { "exit", false }, Case { "kill", true } }) {
        SCOPED_TRACE(c.how);
        RunningDevice device;
        ASSERT_TRUE(device.ready());
        const std::uint32_t holder = device.run(u"hold Lock 500");
        ASSERT_TRUE(device.control().sync());
        if (c.kill)
            ASSERT_TRUE(device.control().kill(holder));
        else
            ASSERT_TRUE(device.control().advance(500ms));
        // The next program may start only once the holder is gone; otherwise its create could
        // still find the name and end with 183.
        ASSERT_TRUE(device.control().wait(holder));
        const std::uint32_t next = device.run(u"hold Lock 1");
        ASSERT_TRUE(device.control().advance(1ms));
        EXPECT_EQ(device.control().wait(next).value(), 0);
    }
}

TEST(DevdMutex, WaiterGetsTheMutexAbandonedWhenTheOwnerDies)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t owner = device.run(u"hold Shared 0");
    ASSERT_TRUE(device.control().sync());
    const std::uint32_t waiter = device.run(u"take Shared");
    ASSERT_TRUE(device.control().sync());
    // Both programs still being listed shows that the waiter is blocked on the mutex and has not
    // already finished.
    EXPECT_EQ(device.control().processes().value().size(), 2u);
    ASSERT_TRUE(device.control().kill(owner));
    // 0x80 is WAIT_ABANDONED: the waiter does get the mutex, but is told that its owner died
    // without releasing it.
    EXPECT_EQ(device.control().wait(waiter).value(), 0x80);
}

TEST(DevdMutex, ProcessWideMutexOutlivingMainEndsCleanly)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t owner = device.run(u"global Korvalo_Idle");
    EXPECT_EQ(device.control().wait(owner).value(), 5);
    const std::uint32_t next = device.run(u"hold Korvalo_Idle 1");
    ASSERT_TRUE(device.control().advance(1ms));
    // An exit code of 0 and not 183 shows that the name went away with the process that ended with
    // 5.
    EXPECT_EQ(device.control().wait(next).value(), 0);
}
