// The locked screen and the password screen on a running device: a probe program runs one lock
// as the lock cycle does over a window of the WindowProbe, and the tests press the hardware keys,
// tap, type, let time pass, turn the screen and compare the key screens with their golden images.

#include "app/settings/PasswordStore.h"
#include "common/RegistryKey.h"
#include "common/Settings.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

#include <algorithm>
#include <array>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using Orientation = emu::DeviceControl::Orientation;

    const fs::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view lockTitle = u"Korvalo";
    constexpr std::u16string_view passwordTitle = u"Unlock";
    constexpr std::u16string_view messageTitle = u"Password";
    constexpr std::u16string_view promptTitle = u"Enter Password";
    constexpr std::string_view rightPassword = "k0rv4lo";
    constexpr std::uint32_t editId = 1006, okId = 1007, cancelId = 1009, configurationId = 1011,
                            notesId = 1125, disabledId = 1181;
    constexpr std::uint8_t enterKey = 0x0D;
    constexpr gfx::Pixel beneathColour = 0x3366CC;

    // The hardware keys the locked screen takes, as the handheld numbers them.
    constexpr std::array<std::uint8_t, 14> capturedKeys { 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0x5B, 0x70,
        0x71, 0x08, 0x72, 0x73, 0x80, 0xE5 };

    class LockScreenTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(programs / "LockProbe", u"\\Program Files\\Korvalo\\LockProbe.exe"));
            ASSERT_TRUE(pushProgram(programs / "WindowProbe", u"\\WindowProbe.exe"));
            const Digest digest = PasswordStore::computeDigest(kernel::toUtf16(std::string(rightPassword)));
            ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Config.bin", std::string(digest.begin(), digest.end())));
        }

        // A full-screen window of another program, in one colour, that logs the keys it hears.
        void startBeneath()
        {
            auto pid = run(u"\\WindowProbe.exe", u"window Beneath fill 3366CC at 0 0 640 640");
            ASSERT_TRUE(pid);
            ASSERT_TRUE(sync());
        }

        void lock()
        {
            lockPid_ = run(u"\\Program Files\\Korvalo\\LockProbe.exe");
            ASSERT_TRUE(lockPid_);
            ASSERT_TRUE(sync());
            const auto screen = findWindow(lockTitle);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(screen->foreground);
        }

        bool locked() { return isRunning(*lockPid_); }

        // Whether a window with this title is there, without calling its absence a failure.
        bool shown(std::u16string_view title)
        {
            const auto list = device().windows();
            return list
                && std::any_of(list.value().begin(), list.value().end(),
                    [title](const emu::WindowSummary& window) { return window.title == title; });
        }

        // The lock ended with OK: its window is gone and the program exits.
        void expectUnlocked()
        {
            ASSERT_FALSE(shown(lockTitle)) << "still locked";
            EXPECT_EQ(waitForExit(*lockPid_), std::optional<std::int32_t>(0));
            EXPECT_EQ(lockJournal(), (std::vector<std::string> { "locked", "unlocked 1" }));
        }
        std::vector<std::string> lockJournal() { return deviceFileLines(u"\\LockProbe.log"); }

        std::vector<std::string> keysHeardBeneath()
        {
            std::vector<std::string> keys;
            for (const std::string& line : deviceFileLines(u"\\Beneath.log"))
                if (line.rfind("posted 100 ", 0) == 0)
                    keys.push_back(line);
            return keys;
        }

        void openPasswordScreen()
        {
            const gfx::Rect screen = screenRect();
            ASSERT_TRUE(device().tap(screen.width() / 2, screen.height() / 2));
            ASSERT_TRUE(sync());
            const auto password = findWindow(passwordTitle);
            ASSERT_TRUE(password);
            ASSERT_TRUE(password->foreground);
        }

        void submit(std::string_view text)
        {
            ASSERT_TRUE(typeText(kernel::toUtf16(std::string(text))));
            ASSERT_TRUE(tapControl(passwordTitle, okId));
            ASSERT_TRUE(sync());
        }

        // A wrong password: the message comes, is dismissed, and the field is empty again.
        void submitWrong(std::string_view text)
        {
            submit(text);
            const auto message = controlTree(messageTitle);
            ASSERT_FALSE(message.empty()) << "no message for a wrong password";
            EXPECT_TRUE(std::any_of(message.begin(), message.end(),
                [](const emu::WindowNode& node) { return node.text == u"Invalid Password"; }));
            ASSERT_TRUE(pressKey(enterKey));
            ASSERT_TRUE(sync());
            const auto edit = findControl(passwordTitle, editId);
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->text, u"");
        }

        gfx::Rect screenRect()
        {
            const auto screen = findWindow(lockTitle);
            return screen ? gfx::Rect::fromSize(0, 0, screen->width, screen->height) : gfx::Rect {};
        }

        gfx::Bitmap screenshot(const std::string& name)
        {
            const fs::path file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            return gfx::loadImageFile(file);
        }

        bool wiped() { return !readDeviceFile(u"\\Windows\\Config.bin"); }

        std::optional<std::uint32_t> lockPid_;
    };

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
        EXPECT_EQ(shot.surface().at(240, 320) & gfx::kPixelMask, beneathColour)
            << "the locked screen does not show the screen it covers";

        auto thief = run(u"\\WindowProbe.exe", u"act Thief front Beneath");
        ASSERT_TRUE(thief);
        EXPECT_EQ(waitForExit(*thief), std::optional<std::int32_t>(0));
        ASSERT_TRUE(advance(100ms));
        EXPECT_TRUE(findWindow(lockTitle)->foreground) << "another program kept the front";
        EXPECT_TRUE(locked());
    }

    TEST_F(LockScreenTest, CapturedKeysDoNothingWhileLockedAndWorkAgainAfterwards)
    {
        startBeneath();
        lock();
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
        EXPECT_EQ(keysHeardBeneath(), (std::vector<std::string> { "posted 100 C1 1", "posted 100 72 1" }));
    }

    TEST_F(LockScreenTest, AWrongPasswordIsRefusedAndTheRightOneUnlocks)
    {
        lock();
        openPasswordScreen();
        submitWrong("guess");
        EXPECT_TRUE(shown(passwordTitle)) << "a wrong password closed the password screen";
        submitWrong("");
        submit(rightPassword);
        expectUnlocked();
    }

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
        ASSERT_TRUE(settings.SetHardReset(true));
        ASSERT_TRUE(settings.SetHardReset_Count(1));
        ASSERT_TRUE(settings.SetPasswordProtectOptions(true));
        lock();
        openPasswordScreen();
        ASSERT_TRUE(tapControl(passwordTitle, configurationId));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(findWindow(promptTitle));
        ASSERT_TRUE(typeText(u"wrong"));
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
        ASSERT_TRUE(advance(39s));
        EXPECT_EQ(device().status().value().powerState, u"on");
        ASSERT_TRUE(advance(1s));
        ASSERT_FALSE(shown(passwordTitle));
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
            EXPECT_EQ(notes->text, u"Reward if found: 555 0100");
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
        ASSERT_TRUE(device().addAlarm(status.value().localTimeMs + 60000, u"Dentist", u""));
        ASSERT_TRUE(advance(61s));
        EXPECT_FALSE(shown(u"Reminder"));
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());
    }

    struct GoldenCase {
        std::string profile;
        bool landscape;
        std::string name; // of the golden images
        std::string testName;
    };

    void PrintTo(const GoldenCase& test, std::ostream* out)
    {
        *out << test.name;
    }

    class LockScreenGoldenTest : public LockScreenTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
        // The shell's Today screen is what the lock captures.
        bool bootsWithShell() const override { return true; }
    };

    TEST_P(LockScreenGoldenTest, LockedAndPasswordScreens)
    {
        if (GetParam().landscape) {
            ASSERT_TRUE(device().rotate(Orientation::landscape));
            ASSERT_TRUE(sync());
        }
        lock();
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "lock-screen-" + GetParam().name));
        openPasswordScreen();
        ASSERT_TRUE(typeText(u"abc"));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "password-screen-" + GetParam().name));
    }

    INSTANTIATE_TEST_SUITE_P(Screens, LockScreenGoldenTest,
        ::testing::Values(GoldenCase { "vga", false, "vga-portrait", "VgaPortrait" },
            GoldenCase { "vga", true, "vga-landscape", "VgaLandscape" },
            GoldenCase { "qvga", false, "qvga-portrait", "QvgaPortrait" },
            GoldenCase { "qvga", true, "qvga-landscape", "QvgaLandscape" }),
        [](const auto& param) { return param.param.testName; });

} // namespace
} // namespace kv::test
