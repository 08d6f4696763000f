// The numeric keypad on a running device: with the keypad asked for, a tap on the locked screen
// opens it; the tests tap its keys, let time pass, turn the screen, and follow the hand-over to
// the password screen and the wrong-attempt counts toward the hard reset.

#include "common/Settings.h"
#include "tests/harness/GoldenImage.h"
#include "tests/scenarios/LockScreenFixture.h"

#include <array>
#include <map>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;
    using Orientation = emu::DeviceControl::Orientation;

    constexpr std::u16string_view keypadTitle = u"Dialog";
    // Shares no digit with "1357", the wrong entry used in the tests below.
    constexpr std::string_view rightDigits = "2468";
    constexpr std::uint32_t keypadOk = 1, keypadCancel = 2, hintId = 1147, noticeId = 1182,
                            passwordCancelId = 1009;
    // The digit keys by the digit they type.
    constexpr std::array<std::uint32_t, 10> digitKeys { 1086, 1068, 1069, 1071, 1073, 1075, 1077, 1079, 1081,
        1083 };

    // Prepares the lock screen fixture for the keypad: the keypad setting is switched on and the
    // password replaced by one made of digits. The helpers use fatal assertions, which leave the
    // helper but not the test that called it, so a test may run on after a failed step.
    class KeypadTest : public LockScreenTest {
    protected:
        void SetUp() override
        {
            LockScreenTest::SetUp();
            // A fatal assertion in the base set-up returns from that function alone; without this
            // check the steps below would run on a device that is not ready.
            if (HasFatalFailure())
                return;
            Settings settings;
            ASSERT_TRUE(settings.SetUseNumericPad(true));
            // A password of digits, which the keypad can type.
            const Digest digest = PasswordStore::computeDigest(kernel::toUtf16(std::string(rightDigits)));
            // The file receives the digest's raw bytes and nothing else. The digest is computed
            // over the UTF-16 form of the digits.
            ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Config.bin", std::string(digest.begin(), digest.end())));
        }

        // Expects the lock screen to be in front, so after a finished attempt a test first has to
        // cancel its way back to it.
        void openKeypad()
        {
            tapLockScreen();
            const auto keypad = findWindow(keypadTitle);
            ASSERT_TRUE(keypad) << "no keypad";
            ASSERT_TRUE(keypad->foreground);
            EXPECT_FALSE(shown(passwordTitle));
        }

        // Turns a character into a table index by its distance from '0': '2' gives 2 and so
        // control 1069. A character that is not a digit falls outside the table and makes at()
        // throw.
        void tapDigits(std::string_view digits)
        {
            for (const char digit : digits)
                ASSERT_TRUE(tapControl(keypadTitle, digitKeys.at(static_cast<std::size_t>(digit - '0'))))
                    << digit;
            ASSERT_TRUE(sync());
        }

        // Makes no claim about the result, so it serves for right and wrong entries alike.
        void tapOk()
        {
            ASSERT_TRUE(tapControl(keypadTitle, keypadOk));
            ASSERT_TRUE(sync());
        }

        // A wrong OK: the message comes over the keypad, is dismissed, and the keypad stays.
        void okRefused()
        {
            tapOk();
            dismissMessage(u"Invalid Password");
            ASSERT_TRUE(shown(keypadTitle)) << "a wrong OK closed the keypad";
        }

        // The keypad is gone and the password screen has the front.
        void expectPasswordScreen()
        {
            EXPECT_FALSE(shown(keypadTitle));
            const auto password = findWindow(passwordTitle);
            ASSERT_TRUE(password) << "no password screen after the keypad";
            EXPECT_TRUE(password->foreground);
            EXPECT_TRUE(locked());
        }

        void enableHardReset(int count)
        {
            Settings settings;
            ASSERT_TRUE(settings.SetHardReset(true));
            ASSERT_TRUE(settings.SetHardReset_Count(count));
        }

        // After a wipe the registry database is a new file: follow it, as every holder of a
        // connection must.
        bool wipedNow()
        {
            kernel::setRegistryPath(kernel::registryPath());
            return wiped();
        }
    };

    // The unlock at the end proves both halves of the name: "24" and "68" form the password only
    // if the refused digits were dropped and the turn lost nothing.
    TEST_F(KeypadTest, DigitsTypedInPartsAndAcrossATurnUnlockAndAWrongOkStartsThemOver)
    {
        lock();
        openKeypad();
        tapDigits("24");
        okRefused();
        // Were the refused digits kept, this would be "242468".
        tapDigits("24");
        ASSERT_TRUE(advance(5s));
        // Turned while up, the pad takes its landscape grid (digit 9 below 6, at 192 dpi) and keeps
        // what was typed.
        ASSERT_TRUE(device().rotate(Orientation::landscape));
        ASSERT_TRUE(sync());
        const auto nine = findControl(keypadTitle, digitKeys[9]);
        ASSERT_TRUE(nine);
        // From the landscape grid used further down, digit 9 is in row 2, column 1: (15 + 75 * 1)
        // * 2 = 180 across and (3 + 66 * 2) * 2 = 270 down.
        EXPECT_EQ(std::make_pair(nine->x, nine->y), std::make_pair(180, 270));
        EXPECT_EQ(findWindow(keypadTitle)->width, 640);
        tapDigits("68");
        const auto tree = controlTree(keypadTitle);
        // Searches the text of the nodes in the keypad's tree, so the digits would be found in
        // whichever control showed them.
        EXPECT_TRUE(std::none_of(tree.begin(), tree.end(), [](const emu::WindowNode& node) {
            return node.text.find(u"2468") != std::u16string::npos;
        })) << "the typed digits are shown";
        tapOk();
        expectUnlocked();
    }

    TEST_F(KeypadTest, WrongOksCountOnTheKeypadAloneAndApartFromThePasswordScreen)
    {
        // With a limit of 2, a single wrong entry must leave the device alone and a second one in
        // the same count must wipe it.
        enableHardReset(2);
        lock();
        openKeypad();
        // Nothing typed is wrong too, and counts.
        okRefused();
        EXPECT_FALSE(wipedNow());
        ASSERT_TRUE(tapControl(keypadTitle, keypadCancel));
        ASSERT_TRUE(sync());
        expectPasswordScreen();
        // The second wrong entry overall but the first on this screen. A shared count would reach
        // 2 here and wipe the device.
        submitWrong("1357");
        EXPECT_FALSE(wipedNow()) << "one wrong OK on each screen was counted together";
        ASSERT_TRUE(tapControl(passwordTitle, passwordCancelId));
        ASSERT_TRUE(sync());

        // A new unlock request starts both counts again.
        openKeypad();
        okRefused();
        // Had the count of the earlier request been kept, this refusal would have been the second
        // on the keypad and caused the wipe.
        EXPECT_FALSE(wipedNow());
        tapDigits("1357");
        // Uses the plain tap because okRefused also demands that the keypad stays, which is not
        // expected when this second refusal reaches the limit.
        tapOk();
        ASSERT_TRUE(pressKey(enterKey));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(wipedNow());
        const auto log = eventLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "reboot (hard reset)"), log.end());
    }

    // Steps the time to 100 ms before the limit and then onto it, so a period that is too short or
    // too long fails one of the two checks.
    TEST_F(KeypadTest, GivesUpAfter25SecondsCountedFromOpeningOrTheLastWrongOk)
    {
        lock();
        openKeypad();
        // Digits do not restart the period.
        ASSERT_TRUE(advance(20s));
        // At 20 s into the period. If a digit restarted it, the keypad would still be up at 20 +
        // 4.9 + 0.1 = 25 s.
        tapDigits("1");
        ASSERT_TRUE(advance(4900ms));
        EXPECT_TRUE(shown(keypadTitle));
        ASSERT_TRUE(advance(100ms));
        expectPasswordScreen();
        ASSERT_TRUE(tapControl(passwordTitle, passwordCancelId));
        ASSERT_TRUE(sync());

        openKeypad();
        ASSERT_TRUE(advance(20s));
        okRefused();
        // 44.9 s after opening but 24.9 s after the refusal, so the keypad may still be up only
        // because the period began anew.
        ASSERT_TRUE(advance(24900ms));
        EXPECT_TRUE(shown(keypadTitle)) << "the wrong OK did not restart the 25 seconds";
        ASSERT_TRUE(advance(100ms));
        expectPasswordScreen();
    }

    TEST_F(KeypadTest, CancelLeadsToThePasswordScreenAndItsCancelBackToTheLock)
    {
        lock();
        openKeypad();
        ASSERT_TRUE(tapControl(keypadTitle, keypadCancel));
        ASSERT_TRUE(sync());
        expectPasswordScreen();
        ASSERT_TRUE(tapControl(passwordTitle, passwordCancelId));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(shown(passwordTitle));
        EXPECT_FALSE(shown(keypadTitle));
        // Cancelling the password screen returns to the lock without opening the keypad again;
        // that takes a new tap.
        EXPECT_TRUE(findWindow(lockTitle)->foreground);
        EXPECT_TRUE(locked());

        // The password screen unlocks with the same digits, typed.
        openKeypad();
        ASSERT_TRUE(tapControl(keypadTitle, keypadCancel));
        ASSERT_TRUE(sync());
        submit(rightDigits);
        expectUnlocked();
    }

    TEST_F(KeypadTest, TheHintExplainsTheWayToThePasswordScreen)
    {
        lock();
        openKeypad();
        ASSERT_TRUE(tapControl(keypadTitle, hintId));
        ASSERT_TRUE(sync());
        dismissMessage(u"Tap the ' X / Cancel ' button on this screen, to display the Main Password Screen "
                       u"without exiting the program, where all settings can be accessed with the button on "
                       u"the lower left of the screen!");
        // Dismissing the hint must give the front back to the keypad rather than to the lock
        // screen.
        EXPECT_TRUE(findWindow(keypadTitle)->foreground);
    }

    TEST_F(KeypadTest, DisabledPasswordUnlocksAtOnceWithOnlyOkAndCancelOnTheScreen)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetDisablePw(true));
        // The strictest limit: one counted wrong entry would wipe the device. The test taps OK
        // with nothing typed, which counts as wrong while the password is in force, and so shows
        // that it does not count here.
        enableHardReset(1);
        lock();
        openKeypad();
        const auto notice = findControl(keypadTitle, noticeId);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->visible);
        EXPECT_EQ(notice->text, u"PASSWORD DISABLED Tap ' Checkmark ' below to unlock the device!");
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "keypad-disabled-vga-portrait"));

        // Turned, the disabled mode's places win over the full pad's (at 192 dpi).
        ASSERT_TRUE(device().rotate(Orientation::landscape));
        ASSERT_TRUE(sync());
        // Pixels at 192 dpi, twice the 96-dpi units. Cancel, for example, is at (15 + 75 * 3) * 2
        // = 480 across and (3 + 66 * 2) * 2 = 270 down.
        const std::map<std::uint32_t, std::pair<int, int>> places {
            { keypadOk, { 30, 270 } },
            { keypadCancel, { 480, 270 } },
            { noticeId, { 170, 140 } },
        };
        for (const auto& [control, place] : places) {
            const auto node = findControl(keypadTitle, control);
            ASSERT_TRUE(node) << control;
            EXPECT_EQ(std::make_pair(node->x, node->y), place) << control;
        }

        tapOk();
        expectUnlocked();
        EXPECT_FALSE(wipedNow());
    }

    TEST_F(KeypadTest, DigitKeysPlayTheKeypadSoundWhenAskedTo)
    {
        struct Case {
            const char* name;
            bool buttonSound;
            std::u16string keypadFile;
            std::u16string played; // by each digit; empty: nothing
        };
        const std::u16string chosen = u"\\My Documents\\Click.wav";
        const std::u16string programDefault = u"\\Program Files\\Korvalo\\Sounds\\Button.wav";
        const fs::path defaultSounds = KV_DEFAULT_SOUNDS;
        ASSERT_TRUE(pushProgram(defaultSounds / "Button.wav", programDefault));
        // Any playable file will do here, since the test tells the sounds apart by their device
        // path and not by their contents.
        ASSERT_TRUE(pushProgram(defaultSounds / "Lock.wav", chosen));
        // An empty setting and a file that does not exist both fall back to the program's default
        // sound; switching the button sound off silences the digits even though a file is chosen.
        const Case cases[] = {
            { "sound off", false, chosen, u"" },
            { "empty setting", true, u"", programDefault },
            { "chosen file", true, chosen, chosen },
            { "chosen file missing", true, u"\\My Documents\\Gone.wav", programDefault },
        };
        // Locked once for the whole loop: a case ends with both screens cancelled, which leaves
        // the lock screen ready for the next one.
        lock();
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            Settings settings;
            ASSERT_TRUE(settings.SetButtonSound(test.buttonSound));
            ASSERT_TRUE(settings.SetKeypadFile(test.keypadFile));
            openKeypad();
            // The device's list of sounds keeps growing over the cases, so the entries from this
            // position on are those of the current case.
            const std::size_t before = device().sounds().value().size();
            // Each sound plays to its end before the next tap is taken.
            for (const char digit : std::string_view("13")) {
                tapDigits(std::string_view(&digit, 1));
                ASSERT_TRUE(advance(1s));
            }
            // Neither OK nor Cancel sounds.
            okRefused();
            // Leads to the password screen, whose own Cancel in the next line goes back to the
            // lock.
            ASSERT_TRUE(tapControl(keypadTitle, keypadCancel));
            ASSERT_TRUE(tapControl(passwordTitle, passwordCancelId));
            ASSERT_TRUE(sync());

            std::vector<std::u16string> played;
            const auto sounds = device().sounds().value();
            for (std::size_t index = before; index < sounds.size(); ++index) {
                EXPECT_EQ(sounds[index].failure, "");
                played.push_back(sounds[index].path);
            }
            // Two digits are typed, so the file is expected twice. A further entry would mean that
            // OK or Cancel had sounded as well.
            const std::vector<std::u16string> expected = test.played.empty()
                ? std::vector<std::u16string> {}
                : std::vector { test.played, test.played };
            EXPECT_EQ(played, expected);
        }
    }

    // The fixture has switched the keypad on, so it is switched off again before the device is
    // locked.
    TEST_F(KeypadTest, WithoutTheKeypadSettingATapOpensThePasswordScreen)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetUseNumericPad(false));
        lock();
        openPasswordScreen();
        EXPECT_FALSE(shown(keypadTitle));
    }

    // Where each key sits: row and column of its grid, for portrait (3 x 4) and landscape (4 x 3).
    struct KeyCell {
        std::uint32_t control;
        int portraitRow, portraitColumn;
        int landscapeRow, landscapeColumn;
    };
    // Digit d is at row (d - 1) / 3, column (d - 1) % 3 in portrait, and the same with 4 in
    // landscape: 8 gives row 1, column 3. In landscape 9 is the exception, moved to column 1
    // because OK takes the start of the last row.
    constexpr KeyCell keyCells[] = {
        { 1068, 0, 0, 0, 0 },
        { 1069, 0, 1, 0, 1 },
        { 1071, 0, 2, 0, 2 },
        { 1073, 1, 0, 0, 3 },
        { 1075, 1, 1, 1, 0 },
        { 1077, 1, 2, 1, 1 },
        { 1079, 2, 0, 1, 2 },
        { 1081, 2, 1, 1, 3 },
        { 1083, 2, 2, 2, 1 },
        { keypadOk, 3, 0, 2, 0 },
        { 1086, 3, 1, 2, 2 },
        { keypadCancel, 3, 2, 2, 3 },
    };

    // Runs the keypad tests' set-up once per golden screen, with the device profile taken from the
    // parameter and the device booted with its shell.
    class KeypadScreenTest : public KeypadTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
        bool bootsWithShell() const override { return true; }
    };

    TEST_P(KeypadScreenTest, KeysInTheirGridLookRightAndTheDigitsUnlock)
    {
        const bool landscape = GetParam().landscape;
        // Turned before locking, so the keypad opens in landscape here, whereas the tests above
        // turn it while it is up.
        if (landscape) {
            ASSERT_TRUE(device().rotate(Orientation::landscape));
            ASSERT_TRUE(sync());
        }
        lock();
        openKeypad();
        // 96-dpi units: keys of 60 with gaps of 15 across; rows 70 apart in portrait, 66 in landscape.
        const int scale = GetParam().profile == "vga" ? 2 : 1;
        for (const KeyCell& cell : keyCells) {
            const auto key = findControl(keypadTitle, cell.control);
            ASSERT_TRUE(key) << cell.control;
            const int row = landscape ? cell.landscapeRow : cell.portraitRow;
            const int column = landscape ? cell.landscapeColumn : cell.portraitColumn;
            // For Cancel in portrait on vga, column 2 and row 3 give x = (15 + 150) * 2 = 330 and
            // y = (3 + 210) * 2 = 426.
            EXPECT_EQ(key->x, (15 + 75 * column) * scale) << cell.control;
            EXPECT_EQ(key->y, (3 + (landscape ? 66 : 70) * row) * scale) << cell.control;
            EXPECT_EQ(key->width, 60 * scale) << cell.control;
            EXPECT_EQ(key->height, 60 * scale) << cell.control;
        }
        EXPECT_FALSE(findControl(keypadTitle, noticeId)->visible);

        // The first digit held down shows its pressed face; let go, it is typed.
        const auto first
            = findControl(keypadTitle, digitKeys.at(static_cast<std::size_t>(rightDigits[0] - '0')));
        const auto keypad = findWindow(keypadTitle);
        ASSERT_TRUE(first && keypad);
        // Control positions are relative to the keypad window, so the window's own position is
        // added; half the key's size then leads to its centre.
        const int x = keypad->x + first->x + first->width / 2, y = keypad->y + first->y + first->height / 2;
        // The stylus is driven directly because the picture has to be taken between pressing and
        // letting go.
        ASSERT_TRUE(device().stylus(emu::DeviceControl::StylusPhase::down, x, y));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "keypad-" + GetParam().name));
        ASSERT_TRUE(device().stylus(emu::DeviceControl::StylusPhase::up, x, y));
        // Letting go has already typed the "2", so "468" remains. Typing the whole password would
        // give "22468" and be refused.
        tapDigits(rightDigits.substr(1));
        tapOk();
        expectUnlocked();
    }

    INSTANTIATE_TEST_SUITE_P(Screens, KeypadScreenTest, ::testing::ValuesIn(goldenScreens), goldenScreenName);

} // namespace
} // namespace kv::test
