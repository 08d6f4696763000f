// The manual device clock: sleeps end exactly when device time reaches them, and settling
// waits for every thread to park.

#include "tests/emulator/devd/RunningDevice.h"

#include "emulator/devd/DeviceClock.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <variant>

using namespace std::chrono_literals;
using kv::devd::test::RunningDevice;

namespace {

// A failed request also gives false, so a check that expects a running process cannot pass because
// the list was unavailable. The list is kept in a variable so that both iterators belong to the
// same container.
bool isRunning(kv::emu::DeviceControl& control, std::uint32_t pid)
{
    auto list = control.processes();
    return list
        && std::any_of(list.value().begin(), list.value().end(), [&](const auto& p) { return p.pid == pid; });
}

} // namespace

TEST(DevdClock, LongSleepEndsAtItsDeviceTimeAndNotBefore)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"sleep 40000 3");
    // The 40000 ms are split into 39999 and 1, so the test sees the program alive one millisecond
    // before its deadline and finished right on it.
    ASSERT_TRUE(device.control().advance(39999ms));
    EXPECT_TRUE(isRunning(device.control(), pid));
    ASSERT_TRUE(device.control().advance(1ms));
    auto exit = device.control().wait(pid);
    ASSERT_TRUE(exit) << exit.error();
    EXPECT_EQ(exit.value(), 3);
    // The manual clock moves only through the two advances, so the count is exact however long the
    // test really took.
    EXPECT_EQ(device.control().status().value().tickCount, 40000u);
}

TEST(DevdClock, ProgramsReadTheDeviceTickCount)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    ASSERT_TRUE(device.control().advance(1000ms)); // nothing waits: time just moves
    // Started at tick 1000 and not at 0, so a program that counted from its own start would return
    // 25 and be noticed.
    const std::uint32_t pid = device.run(u"tick 2500");
    ASSERT_TRUE(device.control().advance(2500ms));
    EXPECT_EQ(device.control().wait(pid).value(), 35); // 3500 ms / 100
}

TEST(DevdClock, AdvanceWaitsForAProgramThatHasNotConnectedYet)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // No sync between: the program's sleep must still start at tick 0, not after the jump.
    const std::uint32_t pid = device.run(u"tick 500");
    // If the jump came before the sleep had begun, the sleep would run from 1000 to 1500. No later
    // advance would end it, and the wait below would have nothing to return.
    ASSERT_TRUE(device.control().advance(1000ms));
    EXPECT_EQ(device.control().wait(pid).value(), 5);
}

TEST(DevdClock, AdvanceFiresEveryDeadlineOnTheWay)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"repeat 10 1000");
    // The two arguments multiply to 10000, which is the whole advance. Time therefore has to stop
    // at each deadline on the way and let the program wait again, instead of jumping to the end.
    ASSERT_TRUE(device.control().advance(10000ms));
    EXPECT_EQ(device.control().wait(pid).value(), 100);
}

TEST(DevdClock, StatusReportsManualClockAndLocalTimeMoves)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // Local time is set on its own and then moves along with device time, so the 1500 ms advance
    // shows up in it as well.
    ASSERT_TRUE(device.control().setLocalTime(1'700'000'000'000));
    ASSERT_TRUE(device.control().advance(1500ms));
    const auto status = device.control().status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value().clockMode, kv::emu::ClockMode::manual);
    EXPECT_EQ(status.value().localTimeMs, 1'700'000'001'500);
}

TEST(DevdClock, SyncWaitsForThreadsToParkWithoutMovingTime)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"thread 1000");
    // Returns once the threads are parked, so the thread count read below is settled: the
    // program's first thread and the one it started.
    ASSERT_TRUE(device.control().sync());
    EXPECT_EQ(device.control().status().value().tickCount, 0u);
    auto list = device.control().processes();
    ASSERT_TRUE(list);
    ASSERT_EQ(list.value().size(), 1u);
    EXPECT_EQ(list.value()[0].threadCount, 2u);
    // The sync left the wait pending at tick 0, so the full 1000 ms are needed before the program
    // can exit.
    ASSERT_TRUE(device.control().advance(1000ms));
    EXPECT_EQ(device.control().wait(pid).value(), 7);
}

TEST(DevdClock, WatchdogNamesTheThreadThatNeverSettles)
{
    // A short settling limit, so that the test does not have to sit through a long one before sync
    // gives up.
    RunningDevice device(300ms);
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"spin");
    const auto synced = device.control().sync();
    ASSERT_FALSE(synced);
    EXPECT_NE(synced.error().find("did not settle"), std::string::npos) << synced.error();
    EXPECT_NE(synced.error().find("process " + std::to_string(pid)), std::string::npos) << synced.error();
    // Once the spinning program is gone nothing keeps the device from settling, so the sync that
    // follows must succeed. One timeout does not leave devd stuck.
    EXPECT_TRUE(device.control().kill(pid));
    EXPECT_TRUE(device.control().sync());
}

TEST(DevdClock, RealClockEndsSleepsByItselfAndRefusesAdvance)
{
    RunningDevice device(std::chrono::seconds(10), "real");
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"sleep 30 6");
    // Nothing advances the clock here; the wait returns because real time ends the sleep.
    EXPECT_EQ(device.control().wait(pid).value(), 6);
    EXPECT_EQ(device.control().status().value().clockMode, kv::emu::ClockMode::real);
    EXPECT_FALSE(device.control().advance(10ms));
}

TEST(DevdClock, AbsurdClockRequestsAreRefusedAndChangeNothing)
{
    using kv::devd::DeviceClock;
    using kv::ipc::AdvanceClock;
    using kv::ipc::SetLocalTime;
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // Raw requests, so that values the typed interface cannot express reach devd too.
    auto channel = kv::ipc::RequestChannel::connect(kv::emu::devicePaths::controlSocket(device.dir()));
    ASSERT_TRUE(channel);
    // The greeting has to come first, as devd expects a hello before it takes any other request on
    // a connection.
    ASSERT_TRUE(channel->call(kv::ipc::ControlHello {}));
    struct Case {
        const char* protects;
        std::variant<AdvanceClock, SetLocalTime> request;
        bool accepted;
    };
    // The order matters, as each accepted request sets the stage for the next. Local time goes to
    // one second before the end of 9999, an advance of 1000 lands exactly on the limit, and one
    // more millisecond must then be refused. 2^63 is the first value too large for a signed 64-bit
    // number, so it would turn negative if converted carelessly.
    const Case cases[] = {
        { "an advance by 2^64-1", AdvanceClock { std::numeric_limits<std::uint64_t>::max() }, false },
        { "an advance by 2^63", AdvanceClock { std::uint64_t { 1 } << 63 }, false },
        { "an advance past the year 9999",
            AdvanceClock { static_cast<std::uint64_t>(DeviceClock::maxLocalTimeMs) }, false },
        { "the smallest 64-bit local time", SetLocalTime { int64Min }, false },
        { "the largest 64-bit local time", SetLocalTime { int64Max }, false },
        { "a moment before 1601", SetLocalTime { DeviceClock::minLocalTimeMs - 1 }, false },
        { "a moment after 9999", SetLocalTime { DeviceClock::maxLocalTimeMs + 1 }, false },
        { "the first moment of 1601", SetLocalTime { DeviceClock::minLocalTimeMs }, true },
        { "the last second of 9999", SetLocalTime { DeviceClock::maxLocalTimeMs - 1000 }, true },
        { "an advance to the very end", AdvanceClock { 1000 }, true },
        { "an advance of one more millisecond", AdvanceClock { 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protects);
        const auto before = device.control().status();
        ASSERT_TRUE(before);
        // The visit passes on the concrete message type, so the channel sends the request the case
        // holds and not the variant.
        const auto reply = std::visit([&](const auto& request) { return channel->call(request); }, c.request);
        // A refusal is an ordinary reply with a failure text. Losing the connection would be a
        // different outcome and counts as an error here.
        ASSERT_TRUE(reply) << "devd dropped the connection";
        EXPECT_EQ(reply->failure.empty(), c.accepted) << reply->failure;
        const auto after = device.control().status();
        ASSERT_TRUE(after);
        // Accepted requests are meant to change the clock, so only the refused ones are compared
        // with the status before.
        if (!c.accepted) {
            EXPECT_EQ(after.value().tickCount, before.value().tickCount);
            EXPECT_EQ(after.value().localTimeMs, before.value().localTimeMs);
        }
    }
    // The last refused advance must leave the time at the limit, neither beyond it nor wrapped
    // around.
    EXPECT_EQ(device.control().status().value().localTimeMs, DeviceClock::maxLocalTimeMs);
}
