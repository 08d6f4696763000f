/*
 * Runs small programs on the emulated device and checks process life: exit by virtual time, named
 * mutexes shared between processes, killing, and refusal of unknown programs and ids. Programs are
 * pushed before each test and started with run. A sync lets them reach their waiting point, and
 * only then does advance move the clock or another program start. Exit codes carry the programs'
 * results back to the test.
 */
#include "tests/harness/DeviceTest.h"

#include "platform/kernel/Process.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    const std::filesystem::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view sleeperPath = u"\\Program Files\\Scenario\\Sleeper.exe";
    constexpr std::u16string_view mutexProgramPath = u"\\Program Files\\Scenario\\MutexProgram.exe";

    class ProcessScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            // SetUp runs before every test, so each one finds both programs in place.
            ASSERT_TRUE(pushProgram(programs / "Sleeper", sleeperPath));
            ASSERT_TRUE(pushProgram(programs / "MutexProgram", mutexProgramPath));
        }
    };

    TEST_F(ProcessScenarioTest, SleeperEndsExactlyWhenItsDeviceTimeHasPassed)
    {
        auto pid = run(sleeperPath, u"40000");
        ASSERT_TRUE(pid);
        // Lets the program begin its sleep at tick 0. If the clock moved first, the sleep would
        // end later than the 40 s checked below.
        ASSERT_TRUE(sync());
        ASSERT_TRUE(advance(39s));
        EXPECT_TRUE(isRunning(*pid)) << "woke before its 40 s were up";

        // Device time, not host time: the remaining second passes without waiting for it. The bound
        // only separates "virtual" from "really slept 40 s", so it holds on a slow, loaded machine.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(40));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
        EXPECT_FALSE(isRunning(*pid));

        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        // The two advances of 39 s and 1 s add up to exactly 40,000 ms, so neither starting the
        // program nor waiting for it may move the clock.
        EXPECT_EQ(status.value().tickCount, 40'000u);

        // The event log stamps the exit with the device time it happened at.
        const std::string exitStamp = "40000 process " + std::to_string(*pid) + " ";
        bool logged = false;
        for (const std::string& line : eventLog(true))
            logged = logged
                || (line.starts_with(exitStamp) && line.find("exited with code 40") != std::string::npos);
        EXPECT_TRUE(logged) << "no exit at tick 40000 in the event log";
    }

    TEST_F(ProcessScenarioTest, ManualClockStandsStillWithoutAdvance)
    {
        auto pid = run(sleeperPath, u"200");
        ASSERT_TRUE(pid);
        // Syncing twice gives the program every chance to run on, yet its 200 ms must not pass,
        // because only advance moves device time.
        ASSERT_TRUE(sync());
        ASSERT_TRUE(sync());
        EXPECT_TRUE(isRunning(*pid));
        ASSERT_TRUE(advance(200ms));
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(40));
    }

    TEST_F(ProcessScenarioTest, SecondCreatorOfANamedMutexIsToldItExistsUntilTheOwnerExits)
    {
        auto holder = run(mutexProgramPath, u"hold Scenario Mutex");
        ASSERT_TRUE(holder);
        // The holder must own the mutex before the next program starts, or that one could be the
        // first creator and exit with success.
        ASSERT_TRUE(sync());

        auto secondCreator = run(mutexProgramPath, u"probe Scenario Mutex");
        ASSERT_TRUE(secondCreator);
        EXPECT_EQ(waitForExit(*secondCreator), std::optional<std::int32_t>(kernel::errorAlreadyExists));

        // Object names are case-sensitive on the handheld: another spelling is another mutex.
        auto otherCase = run(mutexProgramPath, u"probe SCENARIO mutex");
        ASSERT_TRUE(otherCase);
        EXPECT_EQ(waitForExit(*otherCase), std::optional<std::int32_t>(kernel::errorSuccess));

        // Ten seconds let the holder finish by itself. Its exit code is collected before the last
        // probe starts, so the name has been released by then.
        ASSERT_TRUE(advance(10s));
        EXPECT_EQ(waitForExit(*holder), std::optional<std::int32_t>(0));
        auto afterExit = run(mutexProgramPath, u"probe Scenario Mutex");
        ASSERT_TRUE(afterExit);
        EXPECT_EQ(waitForExit(*afterExit), std::optional<std::int32_t>(kernel::errorSuccess));
    }

    TEST_F(ProcessScenarioTest, KilledProgramLeavesTheProcessListAndFreesItsMutex)
    {
        auto holder = run(mutexProgramPath, u"hold Killed Owner");
        ASSERT_TRUE(holder);
        ASSERT_TRUE(sync());
        ASSERT_TRUE(isRunning(*holder));

        auto killed = device().kill(*holder);
        ASSERT_TRUE(killed) << killed.error();
        // The kill has to take effect before the process list is read and the name is tried again.
        ASSERT_TRUE(sync());
        EXPECT_FALSE(isRunning(*holder));

        auto probe = run(mutexProgramPath, u"probe Killed Owner");
        ASSERT_TRUE(probe);
        EXPECT_EQ(waitForExit(*probe), std::optional<std::int32_t>(kernel::errorSuccess));
        // The id is no longer valid once its process has ended, so a second kill is refused.
        EXPECT_FALSE(device().kill(*holder)) << "a dead process can be killed again";
    }

    TEST_F(ProcessScenarioTest, UnknownProgramsAndProcessesAreRefused)
    {
        // A file that does not exist, a path with parent steps that climbs above the device's
        // root, and ids that no process has: each must come back as an error.
        EXPECT_FALSE(device().run(u"\\Program Files\\Scenario\\Missing.exe", u""));
        EXPECT_FALSE(device().run(u"\\..\\..\\bin\\true", u""));
        EXPECT_FALSE(device().wait(987654));
        EXPECT_FALSE(device().kill(987654));
    }

    class QvgaDeviceTest : public DeviceTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(QvgaDeviceTest, BootsTheProfileItAskedFor)
    {
        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().profile, "qvga");
        // The tests above depend on a manual clock: with a running one, a sleeping program could
        // wake without advance.
        EXPECT_EQ(status.value().clockMode, emu::ClockMode::manual);
    }

} // namespace
} // namespace kv::test
