/*
 * Checks how the emulated device's clock, timers, registrations and power readings behave as it is
 * switched off, woken and loaded. Each test changes the device from the host side, moves time with
 * advance and reads the outcome from the device status, the event log or the journal of a probe
 * program. Counts of identical journal lines show how often something happened, so the journal is
 * expected to keep growing within a test.
 */
#include "tests/scenarios/ServiceProbeTest.h"

#include "platform/kernel/TextConversion.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    class PowerScenarioTest : public ServiceProbeTest { };

    TEST_F(PowerScenarioTest, TimersStandStillWhileOffAndLocalTimeMovesOn)
    {
        ASSERT_TRUE(run(probePath, u"timer 30000"));
        ASSERT_TRUE(advance(10s));
        // Taken 10 s into the 30 s timer. The later expectations are measured from here: 60 s off
        // and 20 s on give 80,000 ms of local time, but only 20 s for the timer.
        const auto before = status();
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        EXPECT_EQ(kernel::toUtf8(status().powerState), "suspend");
        ASSERT_TRUE(advance(60s));
        const auto asleep = status();
        EXPECT_EQ(asleep.tickCount, before.tickCount) << "the tick count ran while off";
        EXPECT_EQ(asleep.localTimeMs, before.localTimeMs + 60'000) << "local time stood still while off";
        EXPECT_EQ(journalCount("timer 30000"), 0u);
        EXPECT_FALSE(device().tap(10, 10)) << "a tap reached a sleeping device";

        ASSERT_TRUE(device().power(emu::PowerAction::on));
        // 10,000 ms before the sleep and 19,999 after it make 29,999, one short of the timer. The
        // next millisecond must fire it.
        ASSERT_TRUE(advance(19'999ms));
        EXPECT_EQ(journalCount("timer 30000"), 0u) << "the timer counted the sleep";
        ASSERT_TRUE(advance(1ms));
        EXPECT_EQ(journalCount("timer 30000"), 1u);
        EXPECT_EQ(status().localTimeMs, before.localTimeMs + 80'000);
    }

    TEST_F(PowerScenarioTest, ThePowerKeyActsWhenPressedFromAProgramOrTheConsole)
    {
        // The key event alone (no release), as the power-off launcher sends it.
        ASSERT_TRUE(device().key(0xDF));
        EXPECT_EQ(kernel::toUtf8(status().powerState), "suspend");
        // A press toggles: the device was just suspended by the key, so this one switches it on.
        ASSERT_TRUE(device().power(emu::PowerAction::press));
        EXPECT_EQ(kernel::toUtf8(status().powerState), "on");
        EXPECT_TRUE(logged("power suspend (power key)"));
        EXPECT_TRUE(logged("power on (power key)"));
    }

    TEST_F(PowerScenarioTest, WakeUpRegistrationsStartTheProgramAtEachResumeUntilCancelled)
    {
        ASSERT_EQ(probe(u"register"), 0);
        // Registering a second time must not add a second start: the count below equals the number
        // of resumes, 1 and then 2.
        ASSERT_EQ(probe(u"register"), 0);
        for (int resume = 1; resume <= 2; ++resume) {
            ASSERT_TRUE(device().power(emu::PowerAction::off));
            ASSERT_TRUE(device().power(emu::PowerAction::on));
            ASSERT_TRUE(sync());
            EXPECT_EQ(journalCount("started AppRunAfterWakeup"), static_cast<std::size_t>(resume));
        }
        ASSERT_EQ(probe(u"unregister"), 0);
        // The first press switches the device off and the second resumes it. With the registration
        // cancelled, the count stays at 2.
        ASSERT_TRUE(device().power(emu::PowerAction::press));
        ASSERT_TRUE(device().power(emu::PowerAction::press));
        ASSERT_TRUE(sync());
        EXPECT_EQ(journalCount("started AppRunAfterWakeup"), 2u);
    }

    TEST_F(PowerScenarioTest, ATimedRegistrationWakesTheDeviceUnattendedAndStartsTheProgram)
    {
        ASSERT_EQ(probe(u"attime 60"), 0);
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        // Stops one second before the registered time, so an early start would be noticed. The
        // next second reaches it with the device still switched off.
        ASSERT_TRUE(advance(59s));
        EXPECT_EQ(journalCount("started AppRunAtTime"), 0u);
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(journalCount("started AppRunAtTime"), 1u);
        EXPECT_EQ(kernel::toUtf8(status().powerState), "unattended");
        // The program turns the display on as the locked screen's wake-display step does.
        ASSERT_EQ(probe(u"wake"), 0);
        const auto lines = journal();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "state unattended"), lines.end());
        EXPECT_EQ(lines.back(), "state on");
        // Once run, the registration is gone.
        ASSERT_TRUE(advance(120s));
        EXPECT_EQ(journalCount("started AppRunAtTime"), 1u);
    }

    TEST_F(PowerScenarioTest, BatteryAcAndMemoryReachPrograms)
    {
        ASSERT_TRUE(device().setBattery(42));
        ASSERT_TRUE(device().setAcLine(true));
        // 12u << 20 is 12,582,912 bytes, the second number in the expected memory line. The third,
        // 67,108,864, is 64 MiB, which is why 65 MiB is refused further down.
        ASSERT_TRUE(device().setAvailableMemory(12u << 20));
        ASSERT_EQ(probe(u"status"), 0);
        const auto lines = journal();
        // The percentage without refresh is the one the last refreshing query saw (at boot: full).
        for (const char* line : { "power 1 8 42", "stale 100", "memory 32 12582912 67108864", "state on" })
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        const auto state = status();
        EXPECT_EQ(state.batteryPercent, 42);
        EXPECT_TRUE(state.acOnline);
        EXPECT_EQ(state.availableMemoryBytes, 12u << 20);

        EXPECT_FALSE(device().setBattery(101));
        EXPECT_FALSE(device().setAvailableMemory(65u << 20)) << "more free memory than the device has";
        // Above 100 but still accepted, unlike 101.
        EXPECT_TRUE(device().setBattery(255));
    }

    TEST_F(PowerScenarioTest, IdleTimeGrowsWithTheClockAndShrinksWithInputAndLoad)
    {
        // Runs the probe, takes the number after the five-character prefix of the newest journal
        // line and returns how far it has grown since the last call. It stores the new reading in
        // last, so every call starts the next interval.
        const auto idleSince = [&](std::uint32_t& last) {
            EXPECT_EQ(probe(u"idle"), 0);
            const std::string line = journal().back();
            const auto now = static_cast<std::uint32_t>(std::stoul(line.substr(5)));
            const std::uint32_t grown = now - last;
            last = now;
            return grown;
        };
        std::uint32_t idle = 0;
        // Only sets the baseline. The idle time since boot is not known, so the result is dropped.
        idleSince(idle);
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(idleSince(idle), 1000u);
        ASSERT_TRUE(device().tap(5, 5));
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(idleSince(idle), 500u) << "a tap keeps the processor busy for 500 ms";
        // A load of 75 percent leaves a quarter of the next second idle: 250 of 1000 ms.
        ASSERT_TRUE(device().setCpuLoad(75));
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(idleSince(idle), 250u);
        // With the load back at 0, the 5 s below would count in full if idle time ran while the
        // device is off.
        ASSERT_TRUE(device().setCpuLoad(0));
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        ASSERT_TRUE(advance(5s));
        ASSERT_TRUE(device().power(emu::PowerAction::on));
        EXPECT_EQ(idleSince(idle), 0u) << "idle time grew while off";
    }

} // namespace
} // namespace kv::test
