// The Korvalo program's lock cycle on a real device: what it changes before the locked screen is
// up, what it gives back after the unlock, the waits of its command lines, its single instance and
// the launchers that lock and switch the device off.

#include "tests/scenarios/KorvaloDeviceTest.h"

#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    // The parameter is the name of the device profile, so each test of this class runs once on vga
    // and once on qvga.
    class LockCycleTest : public KorvaloDeviceTest, public ::testing::WithParamInterface<std::string> {
    protected:
        std::string profileName() const override { return GetParam(); }
    };

    // The short-term file, the sync program and the two registry values are each checked twice,
    // once under the lock and once after the program has exited. Waiting for the exit code first
    // makes sure that the second look comes after the last thing the unlock gives back.
    TEST_P(LockCycleTest, GuardsGoUpBeforeTheLockedScreenAndComeDownInReverseAfterTheUnlock)
    {
        writeSetting(u"DisableActiveSync", u"true");
        writeAutoConnect(0);
        prepareShortTermFile();
        ASSERT_TRUE(windowTitled(u"ActiveSync").has_value() || findWindow(u"ActiveSync").has_value())
            << "the sync program should be running before the lock";

        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(advance(110ms)) << "the lock sound's pause and the encryption notice's short wait";
        ASSERT_TRUE(locked());
        EXPECT_FALSE(findWindow(u"ActiveSync")) << "the ActiveSync window is closed for the lock";
        EXPECT_EQ(autoConnect(), 0u);
        EXPECT_EQ(noAutoRun(), 1u);
        EXPECT_FALSE(readDeviceFile(secretPath)) << "the short-term file is encrypted while locked";
        // Absence of the plain file alone would also fit a deleted one. The copy with .kvenc
        // appended to its name shows that the content was kept in encrypted form.
        EXPECT_TRUE(readDeviceFile(std::u16string(secretPath) + u".kvenc"));
        EXPECT_TRUE(shortTermListMarkedEncrypted());

        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_FALSE(windowTitled(u"Korvalo"));
        // The test wrote 0 before the lock, so the 1 found here is not the earlier value put back:
        // the unlock switches the automatic connection on, whatever it was before.
        EXPECT_EQ(autoConnect(), 1u);
        EXPECT_EQ(noAutoRun(), 0u);
        EXPECT_EQ(readDeviceFile(secretPath), std::optional<std::string>(secretText));
        EXPECT_FALSE(readDeviceFile(std::u16string(secretPath) + u".kvenc"));
        EXPECT_FALSE(shortTermListMarkedEncrypted());

        // What other programs see, in the order they see it: the hardware buttons are taken before
        // the locked screen appears and given back after it went; the watcher is started before the
        // program ends.
        const std::vector<std::string> steps { "game input opened", "\"Korvalo\" created",
            "game input closed", "KorvaloWatcher.exe", "Korvalo.exe) exited" };
        // Comparing whole vectors checks order and number together: a step that is missing,
        // repeated or out of place makes the two lists differ.
        EXPECT_EQ(eventsAbout(steps), steps);
    }

    // A killed lock never gets to its unlock, so the file stays encrypted and the list stays
    // marked. The next lock has to recognise that state and leave the file alone, and its unlock
    // has to decrypt what the dead one left.
    TEST_P(LockCycleTest, FilesLeftEncryptedByALockThatDiedComeBackAtTheNextUnlock)
    {
        prepareShortTermFile();
        const auto died = startKorvalo();
        ASSERT_TRUE(died);
        ASSERT_TRUE(advance(110ms)) << "the lock sound's pause and the encryption notice's short wait";
        ASSERT_TRUE(locked());
        ASSERT_TRUE(device().kill(*died));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(shortTermListMarkedEncrypted());
        const auto encrypted = readDeviceFile(std::u16string(secretPath) + u".kvenc");
        // The copy must exist before the comparison further down means anything, since two empty
        // optionals would compare equal.
        ASSERT_TRUE(encrypted);

        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        // The clock is not advanced for this start, just as in the tests that prepare no file. The
        // first start, which had a file to encrypt, was given 110 ms.
        ASSERT_TRUE(locked());
        EXPECT_EQ(readDeviceFile(std::u16string(secretPath) + u".kvenc"), encrypted) << "encrypted twice";
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_EQ(readDeviceFile(secretPath), std::optional<std::string>(secretText));
        EXPECT_FALSE(shortTermListMarkedEncrypted());
    }

    TEST_P(LockCycleTest, WithoutThePolicyKeyNoAutoRunIsNeverWritten)
    {
        ASSERT_EQ(kernel::regDeleteKey(kernel::RegistryRoot::localMachine, policyKey), kernel::regSuccess);
        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(locked());
        // This asks whether the optional is empty, not whether the number is zero. A stored 0
        // would fail here too, because it would mean that the value had been written.
        EXPECT_FALSE(noAutoRun());
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        kernel::RegistryHandle key;
        // Looking for the key again only after the exit covers the unlock as well as the lock, as
        // either could have created it while writing its value.
        EXPECT_NE(kernel::regOpenKey(kernel::RegistryRoot::localMachine, policyKey, key), kernel::regSuccess)
            << "the policy key was created";
    }

    TEST_P(LockCycleTest, SecondStartWhileLockedEndsAtOnceAndTouchesNothing)
    {
        writeSetting(u"DisableActiveSync", u"true");
        const auto first = startKorvalo();
        ASSERT_TRUE(first);
        ASSERT_TRUE(locked());
        // The first instance has already written its own value by now. The 7 is a marker that
        // neither a lock (0) nor an unlock (1) would write, so a change made by one of the later
        // starts shows.
        writeAutoConnect(7);

        // A manual start, a soft reset and a wake-up are decided differently when no lock is up.
        // While one is up, all three must end with exit code 0 and leave the first instance
        // running.
        for (std::u16string_view commandLine : { u"", u"startup", u"AppRunAfterWakeup" }) {
            const auto second = run(korvaloPath, commandLine);
            ASSERT_TRUE(second);
            EXPECT_EQ(waitForExit(*second), std::optional<std::int32_t>(0));
        }
        EXPECT_EQ(autoConnect(), 7u) << "a second instance must not touch ActiveSync";
        EXPECT_TRUE(isRunning(*first));
        EXPECT_TRUE(locked());
    }

    TEST_P(LockCycleTest, WithActiveSyncAllowedAutoConnectIsNeverWritten)
    {
        // DisableActiveSync is left unset here. The 5 differs from both the 0 of a guarded lock
        // and the 1 of its unlock, so a write at either end would be noticed.
        writeAutoConnect(5);
        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(locked());
        EXPECT_TRUE(findWindow(u"ActiveSync")) << "the sync window stays";
        EXPECT_EQ(autoConnect(), 5u);
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_EQ(autoConnect(), 5u);
    }

    TEST_P(LockCycleTest, EveryLockRegistersTheProgramForTheNextWakeUp)
    {
        // Without this setting a start by wake-up ends without locking, as the command line cases
        // below show. With the delay at 0 the lock then needs no advance of the clock after power
        // on.
        writeSetting(u"StartUpAtPower", u"true");
        writeSetting(u"PowerOnDelay", 0u);
        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        // The screen must be free at this point, or the locked state found after power on could
        // still be that of the first lock.
        ASSERT_FALSE(locked());

        // Off and on again: the system starts the program, which locks at once.
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        ASSERT_TRUE(device().power(emu::PowerAction::on));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(locked());
        // The locked screen alone does not tell who started the program. The command line does,
        // and its count of one shows that a single lock left a single registration behind.
        const auto started = eventsAbout({ "command line \"AppRunAfterWakeup\"" });
        EXPECT_EQ(started.size(), 1u);
    }

    TEST_P(LockCycleTest, ButtonMappedToLockAndShutLeavesTheDeviceOffAndLocked)
    {
        writeValue(kernel::RegistryRoot::localMachine,
            std::u16string(shell::buttonAssignmentsKey) + u"\\40C1", u"", kernel::regSz,
            utf16Bytes(u"\"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe\""));
        ASSERT_TRUE(pressKey(ui::key::app1));
        EXPECT_TRUE(locked());
        const auto launchers = eventsAbout({ "KV_Lock-n-Shut.exe) started" });
        ASSERT_EQ(launchers.size(), 1u);

        // While locked the button is the lock's: it starts nothing.
        ASSERT_TRUE(pressKey(ui::key::app1));
        EXPECT_EQ(eventsAbout({ "KV_Lock-n-Shut.exe) started" }).size(), 1u);

        // The two advances pin the delay to the millisecond: after 6299 ms the device is still on,
        // and one more makes 6300 and suspends it.
        ASSERT_TRUE(advance(6299ms));
        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().powerState, u"on") << "switched off before the 6.3 s";

        ASSERT_TRUE(advance(1ms));
        // The status is a snapshot taken at the call, so it has to be fetched again after the
        // clock has moved.
        status = device().status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().powerState, u"suspend");

        ASSERT_TRUE(device().power(emu::PowerAction::on));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(locked()) << "the device wakes up locked";
    }

    INSTANTIATE_TEST_SUITE_P(Profiles, LockCycleTest, ::testing::Values("vga", "qvga"));

    // How each command line decides the wait before the lock (device time, manual clock).
    struct CommandLineCase {
        // It becomes the last part of the test's name, so it has to be unique in the table and may
        // hold only characters that GoogleTest accepts there.
        const char* name;
        std::u16string_view commandLine;
        bool startUpAtPower;
        std::uint32_t startUpDelay;
        std::uint32_t powerOnDelay;
        std::optional<std::chrono::milliseconds> lockedAfter; // nullopt: ends without locking
    };

    // Where a delay counts, the two delays differ, so that a mix-up shows. In
    // PowerOnWantedWaitsPowerOnDelay they are 3 and 7 and the lock is due after 7 s; a program
    // that took the start-up delay would be locked at 3 s and fail the look at 6999 ms.
    const CommandLineCase commandLineCases[] = {
        { "ManualStart", u"", false, 9, 9, 0ms },
        { "SoftResetWaitsStartUpDelay", u"startup", false, 9, 3, 9s },
        { "SoftResetWithoutDelay", u"startup", false, 0, 3, 0ms },
        { "SoftResetSpelledOtherwiseIsManual", u"StartUp", false, 9, 3, 0ms },
        { "PowerOnWantedWaitsPowerOnDelay", u"AppRunAfterWakeup", true, 3, 7, 7s },
        { "PowerOnNotWantedEnds", u"AppRunAfterWakeup", false, 3, 7, std::nullopt },
        { "OtherArgumentsIgnoreBothDelays", u"AppRunAtTime", true, 9, 9, 0ms },
    };

    class CommandLineTest : public KorvaloDeviceTest, public ::testing::WithParamInterface<CommandLineCase> {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_P(CommandLineTest, WaitsAsTheCommandLineSays)
    {
        const CommandLineCase& testCase = GetParam();
        writeSetting(u"StartUpAtPower", testCase.startUpAtPower ? u"true" : u"false");
        writeSetting(u"StartUpDelay", testCase.startUpDelay);
        writeSetting(u"PowerOnDelay", testCase.powerOnDelay);
        writeSetting(u"DisableActiveSync", u"true");
        // The 3 lets the test see whether the program has begun its work: it stays through the
        // wait and turns to 0 with the lock.
        writeAutoConnect(3);

        const auto pid = startKorvalo(testCase.commandLine);
        ASSERT_TRUE(pid);
        if (!testCase.lockedAfter) {
            EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
            EXPECT_FALSE(windowTitled(u"Korvalo"));
            EXPECT_EQ(autoConnect(), 3u) << "nothing is touched before the decision";
            // A missing value and a stored 0 both pass, as either means that the guard is not up.
            EXPECT_FALSE(noAutoRun().value_or(0));
            return;
        }
        // A case of 0 ms has no moment before the lock to look at, and taking 1 ms off would give
        // a negative advance. For 9 s the clock goes to 8999 ms, where nothing may have happened
        // yet, and then to 9000.
        if (*testCase.lockedAfter > 0ms) {
            ASSERT_TRUE(advance(*testCase.lockedAfter - 1ms));
            EXPECT_FALSE(windowTitled(u"Korvalo")) << "locked before the delay was over";
            EXPECT_EQ(autoConnect(), 3u) << "ActiveSync blocked during the wait";
            ASSERT_TRUE(advance(1ms));
        }
        EXPECT_TRUE(locked());
        EXPECT_EQ(autoConnect(), 0u);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(commandLineCases),
        [](const ::testing::TestParamInfo<CommandLineCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kv::test
