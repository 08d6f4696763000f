// The locked screen and the password screen on a running device: a probe program runs one lock
// as the lock cycle does over a window of the WindowProbe, and the tests press the hardware keys,
// tap, type, let time pass, turn the screen and compare the key screens with their golden images.

#include "common/RegistryKey.h"
#include "common/Settings.h"
#include "tests/harness/GoldenImage.h"
#include "tests/scenarios/LockScreenFixture.h"

#include <algorithm>
#include <array>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;
    using Orientation = emu::DeviceControl::Orientation;

    constexpr std::u16string_view promptTitle = u"Enter Password";
    constexpr std::uint32_t cancelId = 1009, configurationId = 1011, notesId = 1125, disabledId = 1181;
    // Has to stay equal to the fill colour that startBeneath gives to the WindowProbe, 3366CC, or
    // the capture check compares with the wrong colour.
    constexpr gfx::Pixel beneathColour = 0x3366CC;

    // The hardware keys the locked screen takes, as the handheld numbers them.
    constexpr std::array<std::uint8_t, 14> capturedKeys { 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0x5B, 0x70,
        0x71, 0x08, 0x72, 0x73, 0x80, 0xE5 };

    // The window beneath has one plain colour, so finding that colour in a screenshot of the
    // topmost lock window proves that the lock shows a capture. The second half lets another
    // program pull the window beneath to the front and expects the lock to take it back.
    TEST_F(LockScreenTest, CoversTheScreenWithItsCaptureAndTakesTheFrontBack)
    {
        startBeneath();
        lock();
        const auto screen = findWindow(lockTitle);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->topMost);
        EXPECT_EQ(screen->x, 0);
        EXPECT_EQ(screen->y, 0);
        EXPECT_EQ(screen->width, 480);
        EXPECT_EQ(screen->height, 640);
        const gfx::Bitmap shot = screenshot("locked");
        ASSERT_TRUE(shot);
        // The middle pixel of the 480 by 640 screen stands for the whole picture. The mask is
        // applied so that only the bits of the pixel that count are compared.
        EXPECT_EQ(shot.surface().at(240, 320) & gfx::kPixelMask, beneathColour)
            << "the locked screen does not show the screen it covers";

        auto thief = run(u"\\WindowProbe.exe", u"act Thief front Beneath");
        ASSERT_TRUE(thief);
        EXPECT_EQ(waitForExit(*thief), std::optional<std::int32_t>(0));
        // The lock is given 100 ms to return, so the other window may hold the front for a moment
        // but may not keep it.
        ASSERT_TRUE(advance(100ms));
        EXPECT_TRUE(findWindow(lockTitle)->foreground) << "another program kept the front";
        EXPECT_TRUE(locked());
    }

    TEST_F(LockScreenTest, CapturedKeysDoNothingWhileLockedAndWorkAgainAfterwards)
    {
        startBeneath();
        lock();
        // The keys go to the device as hardware presses, and the journal of the window beneath
        // tells whether one got through. An empty list means that the lock kept all fourteen.
        for (const std::uint8_t key : capturedKeys)
            ASSERT_TRUE(device().key(key)) << int(key);
        ASSERT_TRUE(sync());
        EXPECT_EQ(keysHeardBeneath(), std::vector<std::string> {});
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());

        openPasswordScreen();
        submit(rightPassword);
        expectUnlocked();
        ASSERT_TRUE(findWindow(u"Beneath")->foreground);
        ASSERT_TRUE(device().key(0xC1));
        ASSERT_TRUE(device().key(0x72));
        ASSERT_TRUE(sync());
        // The exact list does two jobs: it shows that the two keys reach the other window again,
        // and that none of the presses made under the lock was delivered late.
        EXPECT_EQ(keysHeardBeneath(), (std::vector<std::string> { "posted 100 C1 1", "posted 100 72 1" }));
    }

    TEST_F(LockScreenTest, AWrongPasswordIsRefusedAndTheRightOneUnlocks)
    {
        lock();
        openPasswordScreen();
        submitWrong("guess");
        EXPECT_TRUE(shown(passwordTitle)) << "a wrong password closed the password screen";
        // An empty password gets no special treatment: it brings the same message as a wrong one
        // and leaves the screen open for the right one.
        submitWrong("");
        submit(rightPassword);
        expectUnlocked();
    }

    // Time on the password screen is counted from the last wrong password. The 30 s before it and
    // the 39 s after make 69 s since the screen opened, yet it is still up; one more second
    // completes 40 since the wrong password and closes it.
    TEST_F(LockScreenTest, FortySecondsWithoutASuccessfulOkGiveUpEachWrongPasswordStartsThemAnew)
    {
        lock();
        openPasswordScreen();
        ASSERT_TRUE(advance(30s));
        submitWrong("guess");
        ASSERT_TRUE(advance(39s));
        EXPECT_TRUE(shown(passwordTitle)) << "the wrong password did not restart the 40 seconds";
        ASSERT_TRUE(advance(1s));
        EXPECT_FALSE(shown(passwordTitle));
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());

        // The locked screen is as before: a tap opens the password screen again.
        openPasswordScreen();
    }

    // With the limit at 3, two wrong passwords and a cancel must not add up with what follows.
    // After the cancel, "three" is the first of a new count, "four" the second, and "five" the one
    // that wipes.
    TEST_F(LockScreenTest, TheThirdWrongOkWipesTheDeviceNotTwoThenCancelThenOne)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetHardReset(true));
        ASSERT_TRUE(settings.SetHardReset_Count(3));
        lock();
        openPasswordScreen();
        submitWrong("one");
        submitWrong("two");
        ASSERT_TRUE(tapControl(passwordTitle, cancelId));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(shown(passwordTitle));

        openPasswordScreen();
        submitWrong("three");
        EXPECT_FALSE(wiped()) << "the count went on across unlock requests";
        submitWrong("four");
        // This one goes through submit rather than submitWrong, which would go on to look for an
        // emptied field on the password screen. Here only the Enter for the message is sent, and
        // the wipe is judged by its results.
        submit("five");
        ASSERT_TRUE(pressKey(enterKey));
        ASSERT_TRUE(sync());
        // The wipe replaced the registry database: follow it, as every holder of a connection must.
        kernel::setRegistryPath(kernel::registryPath());
        EXPECT_TRUE(wiped());
        const auto log = eventLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "reboot (hard reset)"), log.end());
    }

    TEST_F(LockScreenTest, TheConfigurationGuardCountsNoWrongAttemptAndItsCancelReturnsToTheLock)
    {
        Settings settings;
        // With a limit of 1, a single counted attempt would wipe the device, so one wrong entry in
        // the prompt is enough to show that the guard does not count.
        ASSERT_TRUE(settings.SetHardReset(true));
        ASSERT_TRUE(settings.SetHardReset_Count(1));
        ASSERT_TRUE(settings.SetPasswordProtectOptions(true));
        lock();
        openPasswordScreen();
        ASSERT_TRUE(tapControl(passwordTitle, configurationId));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(findWindow(promptTitle));
        ASSERT_TRUE(typeText(u"wrong"));
        // The prompt's buttons carry the usual dialog numbers, 1 for OK and 2 for Cancel.
        ASSERT_TRUE(tapControl(promptTitle, 1));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(shown(messageTitle)) << "no message for a wrong password";
        ASSERT_TRUE(pressKey(enterKey));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(wiped());
        EXPECT_TRUE(shown(passwordTitle));

        ASSERT_TRUE(tapControl(passwordTitle, configurationId));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(tapControl(promptTitle, 2));
        ASSERT_TRUE(sync());
        // Cancelling the prompt leads back past the password screen to the locked one, whereas the
        // wrong password before it left the password screen open.
        EXPECT_FALSE(shown(passwordTitle));
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());
    }

    TEST_F(LockScreenTest, AutoOffSwitchesTheDeviceOffAfterTheDelayAndAgainAfterEachWakeUp)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetAutoOff(true));
        ASSERT_TRUE(settings.SetAutoOffDelay(30));
        lock();
        const auto power = [this] { return device().status().value().powerState; };
        ASSERT_TRUE(advance(29s));
        EXPECT_EQ(power(), u"on");
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(power(), u"suspend");

        // Two rounds show that the delay is armed anew at every wake-up and not just once: each
        // time the device lasts 29 s and goes off at 30.
        for (int wake = 0; wake < 2; ++wake) {
            ASSERT_TRUE(device().power(emu::PowerAction::on));
            ASSERT_TRUE(advance(29s));
            EXPECT_EQ(power(), u"on") << wake;
            ASSERT_TRUE(advance(1s));
            EXPECT_EQ(power(), u"suspend") << wake;
        }
        EXPECT_TRUE(locked());
    }

    TEST_F(LockScreenTest, TheAutoOffWaitsWhileThePasswordScreenIsUp)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetAutoOff(true));
        ASSERT_TRUE(settings.SetAutoOffDelay(30));
        lock();
        ASSERT_TRUE(advance(20s));
        openPasswordScreen();
        // The lock is now 59 s old, well past its delay of 30, and the device is still on because
        // the password screen is up. One more second ends that screen's own 40.
        ASSERT_TRUE(advance(39s));
        EXPECT_EQ(device().status().value().powerState, u"on");
        ASSERT_TRUE(advance(1s));
        ASSERT_FALSE(shown(passwordTitle));
        // A delay that had merely paused would have 10 of its 30 seconds left and switch off
        // during this advance. Being on after 29 s shows that it started again in full.
        ASSERT_TRUE(advance(29s));
        EXPECT_EQ(device().status().value().powerState, u"on") << "the delay did not start anew";
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(device().status().value().powerState, u"suspend");
    }

    TEST_F(LockScreenTest, DisabledPasswordAndOwnerNotes)
    {
        struct Case {
            bool disabled;
            bool notes;
        };
        RegistryKey owner;
        owner.UseCurrentUser();
        owner.SetPath(u"ControlPanel\\Owner");
        ASSERT_TRUE(owner.WriteString(u"Notes", u"Reward if found: 555 0100"));
        lock();
        // Both rounds belong to the same lock, so the settings saved in between take effect only
        // if they are read each time the password screen opens.
        for (const Case test : { Case { false, false }, Case { true, true } }) {
            Settings settings;
            ASSERT_TRUE(settings.SetDisablePw(test.disabled));
            ASSERT_TRUE(settings.SetPasswordScreenNote(test.notes));
            openPasswordScreen();
            const auto notice = findControl(passwordTitle, disabledId);
            const auto notes = findControl(passwordTitle, notesId);
            ASSERT_TRUE(notice && notes);
            EXPECT_EQ(notice->visible, test.disabled);
            EXPECT_EQ(notes->visible, test.notes);
            // The text is expected in the first round too, where the control is hidden: the
            // setting governs only whether the notes are visible.
            EXPECT_EQ(notes->text, u"Reward if found: 555 0100");
            // The last round leaves its screen open, because the OK tapped after the loop needs
            // it.
            if (!test.disabled) {
                ASSERT_TRUE(tapControl(passwordTitle, cancelId));
                ASSERT_TRUE(sync());
            }
        }
        // Whatever is typed, even nothing, unlocks.
        ASSERT_TRUE(tapControl(passwordTitle, okId));
        ASSERT_TRUE(sync());
        expectUnlocked();
    }

    // The first turn happens with the locked screen alone, so the password screen is created in
    // landscape. The second happens with it open, which makes it move its controls: OK goes from
    // 18, 126 to 134, 236.
    TEST_F(LockScreenTest, TurningTheScreenLaysBothScreensOutAgain)
    {
        startBeneath();
        lock();
        ASSERT_TRUE(device().rotate(Orientation::landscape));
        ASSERT_TRUE(sync());
        const auto turned = findWindow(lockTitle);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width, 640);
        EXPECT_EQ(turned->height, 480);

        openPasswordScreen();
        // The OK button's place in each orientation, at 192 dpi.
        auto ok = findControl(passwordTitle, okId);
        ASSERT_TRUE(ok);
        EXPECT_EQ(std::make_pair(ok->x, ok->y), std::make_pair(18, 126));
        ASSERT_TRUE(device().rotate(Orientation::portrait));
        ASSERT_TRUE(sync());
        ok = findControl(passwordTitle, okId);
        ASSERT_TRUE(ok);
        EXPECT_EQ(std::make_pair(ok->x, ok->y), std::make_pair(134, 236));
        EXPECT_EQ(findWindow(passwordTitle)->width, 480);
    }

    class LockScreenShellTest : public LockScreenTest {
    protected:
        bool bootsWithShell() const override { return true; }
    };

    TEST_F(LockScreenShellTest, AReminderDueWhileLockedIsClosedAndTheLockKeepsTheFront)
    {
        lock();
        const auto status = device().status();
        ASSERT_TRUE(status);
        // The alarm time is in milliseconds, so 60000 sets it one minute ahead, and the 61 s that
        // follow carry the clock a second past it.
        ASSERT_TRUE(device().addAlarm(status.value().localTimeMs + 60000, u"Dentist", u""));
        ASSERT_TRUE(advance(61s));
        EXPECT_FALSE(shown(u"Reminder"));
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());
    }

    // The profile is needed when the device starts, so it comes from the override; the orientation
    // is set in the test by turning the running device.
    class LockScreenGoldenTest : public LockScreenTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
        // The shell's Today screen is what the lock captures.
        bool bootsWithShell() const override { return true; }
    };

    TEST_P(LockScreenGoldenTest, LockedAndPasswordScreens)
    {
        // The turn has to come before the lock, since the lock captures the screen as it stands at
        // that moment.
        if (GetParam().landscape) {
            ASSERT_TRUE(device().rotate(Orientation::landscape));
            ASSERT_TRUE(sync());
        }
        lock();
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "lock-screen-" + GetParam().name));
        openPasswordScreen();
        // Some text is typed so that the golden image also covers how the field looks with a
        // password in it.
        ASSERT_TRUE(typeText(u"abc"));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "password-screen-" + GetParam().name));
    }

    // The test names come from testName rather than name, because GoogleTest does not accept the
    // hyphens of names such as vga-portrait.
    INSTANTIATE_TEST_SUITE_P(
        Screens, LockScreenGoldenTest, ::testing::ValuesIn(goldenScreens), goldenScreenName);

} // namespace
} // namespace kv::test
