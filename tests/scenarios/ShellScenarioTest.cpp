// The device shell on a booted handheld: the Today screen with its bars, the input panel and its
// button, the sync window and the Bluetooth tray.

#include "emulator/rom/shell/KeyboardLayout.h"
#include "emulator/rom/shell/ShellArt.h"
#include "emulator/rom/shell/ShellLayout.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/Locale.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/Shortcut.h"
#include "platform/ui/MessageNumbers.h"
#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    const fs::path programs = KV_SCENARIO_PROGRAMS;

    class ShellTest : public DeviceTest {
    protected:
        // Without this override a device boots with no process and no window, as PlainDeviceTest
        // checks, and the lookups of shell windows below would find nothing.
        bool bootsWithShell() const override { return true; }

        // A missing panel also returns false, but it records a failure first, so a test that
        // expects the panel to be down cannot pass because the window does not exist.
        bool panelUp()
        {
            const auto panel = findWindowOfClass(shell::inputPanelClass);
            EXPECT_TRUE(panel) << "no input panel";
            return panel && panel->visible;
        }

        // The position comes from the summary passed in, which is a snapshot: a window that has
        // moved since its lookup is tapped at its old place. Look it up again after anything that
        // may move it.
        bool tapCentre(const emu::WindowSummary& window)
        {
            return device().tap(window.x + window.width / 2, window.y + window.height / 2) && sync();
        }

        // The name becomes the file name in the device's directory, so two shots with one name
        // share a file. Load the first before taking the second, as the clock test does.
        fs::path screenshot(const std::string& name)
        {
            const fs::path file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            return file;
        }

        // An unreadable file gives kInvalidColor besides the recorded failure, so the caller's
        // comparison runs on without touching the surface of an empty bitmap.
        gfx::ColorRef pixel(const fs::path& screenshotFile, int x, int y)
        {
            const gfx::Bitmap image = gfx::loadImageFile(screenshotFile);
            EXPECT_TRUE(image) << "cannot read " << screenshotFile;
            return image ? gfx::toColorRef(image.surface().at(x, y)) : gfx::kInvalidColor;
        }

        // Returns once the probe is started, not when it has ended. For a command that keeps
        // running the caller syncs and reads the journal; for one that ends by itself it waits for
        // the exit code.
        std::optional<std::uint32_t> probe(std::u16string_view command)
        {
            // Pushed once: a second copy over a running probe is refused by the host.
            if (!probePushed_ && !pushProgram(programs / "ShellProbe", u"\\Windows\\ShellProbe.exe"))
                return std::nullopt;
            // Reached after a successful push or when the push was skipped, so a failed push
            // leaves the flag false and the next call tries again.
            probePushed_ = true;
            return run(u"\\Windows\\ShellProbe.exe", command);
        }

        bool probePushed_ = false;

        // By class and title: the phone's windows are of class "Dialog" too.
        std::optional<emu::WindowSummary> findReminder()
        {
            return findWindowOf(shell::reminderClass, shell::reminderTitle);
        }

        // A window list that cannot be read is a test failure, but a window that is not in it is a
        // plain nullopt, because callers also use this to check that a window is gone. Of several
        // matches the first one counts.
        std::optional<emu::WindowSummary> findWindowOf(
            std::u16string_view className, std::u16string_view title)
        {
            auto list = device().windows();
            EXPECT_TRUE(list) << list.error();
            if (!list)
                return std::nullopt;
            for (const auto& entry : list.value())
                if (entry.className == className && entry.title == title)
                    return entry;
            return std::nullopt;
        }

        // A log that does not exist reads as no lines, the same as an empty one, so a probe that
        // wrote nothing shows up in the caller's comparison. The whole log is returned each time,
        // with the lines of earlier probe runs still in front.
        std::vector<std::string> journal(const std::string& name)
        {
            std::vector<std::string> lines;
            std::istringstream in(readDeviceFile(kernel::toUtf16("\\" + name + ".log")).value_or(""));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        }
    };

    TEST_F(ShellTest, FactoryDeviceBootsToTheTodayScreenWithTaskBarStartIconAndInputButton)
    {
        const auto desktop = findWindowOfClass(shell::desktopClass);
        const auto taskBar = findWindowOfClass(shell::taskBarClass);
        const auto button = findWindowOfClass(shell::inputButtonClass);
        ASSERT_TRUE(desktop && taskBar && button);
        EXPECT_TRUE(desktop->foreground);
        EXPECT_TRUE(desktop->visible && taskBar->visible && button->visible);
        EXPECT_TRUE(taskBar->topMost && button->topMost);
        EXPECT_FALSE(panelUp());
        EXPECT_TRUE(findWindowOfClass(u"SyncWindowClass")) << "the sync window runs from boot";

        // 192 dpi: the bars are 52 pixels high; the start icon is the orange tile at the left.
        const rom::ShellLayout layout = rom::ShellLayout::forScreen(480, 640, 192);
        // The expected places are computed with the ROM's layout class for this screen and not
        // written out, so a change of the layout there moves both sides of the comparison.
        EXPECT_EQ(taskBar->height, layout.taskBar.height());
        EXPECT_EQ(button->x, layout.inputButton.left);
        const fs::path today = screenshot("today");
        // The samples go down the screen: the start icon, the middle of the task bar, two pixels
        // below the bar where the header begins, and row 639, the last of 640, where the bar
        // colour appears again.
        EXPECT_EQ(pixel(today, 12, 14), rom::art::accent);
        EXPECT_EQ(pixel(today, 240, 2), rom::art::barColor);
        EXPECT_EQ(pixel(today, 240, layout.taskBar.bottom + 2), rom::art::todayHeader);
        EXPECT_EQ(pixel(today, 240, 639), rom::art::barColor);
    }

    // Keeps the harness's default for bootsWithShell, which is the very thing its test pins down:
    // the ROM's files are present, yet nothing runs.
    class PlainDeviceTest : public DeviceTest { };

    TEST_F(PlainDeviceTest, HarnessDevicesHaveTheRomButBootWithoutIt)
    {
        EXPECT_TRUE(readDeviceFile(u"\\Windows\\shell.exe")) << "the ROM is installed on every device";
        EXPECT_TRUE(readDeviceFile(u"\\Windows\\activesync.exe"));
        auto list = device().windows();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.value().empty());
        EXPECT_TRUE(processes().empty());
    }

    TEST_F(ShellTest, InputButtonTapsToggleThePanelUntilItsProcedureIsReplaced)
    {
        const auto button = findWindowOfClass(shell::inputButtonClass);
        ASSERT_TRUE(button);
        ASSERT_TRUE(tapCentre(*button));
        EXPECT_TRUE(panelUp());
        ASSERT_TRUE(tapCentre(*button));
        EXPECT_FALSE(panelUp());

        // The probe keeps the button's procedure replaced for 1000 ms and then puts it back.
        // Advancing the device by one second below lets that time run out, after which the probe
        // exits with 0.
        const auto pid = probe(u"nullproc 1000");
        ASSERT_TRUE(pid && sync());
        // The journal line proves that the replacement is in place before the tap. Without it the
        // tap could still reach the button's own procedure.
        ASSERT_EQ(journal("ShellProbe"), std::vector<std::string> { "replaced" });
        ASSERT_TRUE(tapCentre(*button));
        EXPECT_FALSE(panelUp()) << "a tap on a button with the null procedure does nothing";

        ASSERT_TRUE(advance(1s));
        ASSERT_EQ(waitForExit(*pid), 0);
        ASSERT_TRUE(tapCentre(*button));
        EXPECT_TRUE(panelUp()) << "with its own procedure back the button works again";
    }

    TEST_F(ShellTest, PanelKeysTypeIntoTheWindowInFrontWhichKeepsTheFocus)
    {
        ASSERT_TRUE(pushProgram(programs / "WindowProbe", u"\\Windows\\WindowProbe.exe"));
        ASSERT_TRUE(run(u"\\Windows\\WindowProbe.exe", u"window EDIT at 0 60 480 300") && sync());
        const auto button = findWindowOfClass(shell::inputButtonClass);
        ASSERT_TRUE(button && tapCentre(*button) && panelUp());

        const auto panel = findWindowOfClass(shell::inputPanelClass);
        ASSERT_TRUE(panel);
        // The key rectangles are relative to the panel, so tapKey adds the panel's position on the
        // screen to the centre of the key.
        const auto keys = rom::keyboardKeys(rom::ShellLayout::forScreen(480, 640, 192).keyboard);
        // An ASSERT in a lambda leaves the lambda and not the test. After a key that was not found
        // the test goes on, and the missing character shows again in the comparison of the typed
        // lines. Keys without a character are looked up with 0, so the kind has to match as well.
        auto tapKey = [&](rom::KeyKind kind, char16_t character) {
            const auto key = std::find_if(keys.begin(), keys.end(),
                [&](const rom::KeyboardKey& k) { return k.kind == kind && k.character == character; });
            ASSERT_NE(key, keys.end());
            const int x = panel->x + (key->rect.left + key->rect.right) / 2;
            const int y = panel->y + (key->rect.top + key->rect.bottom) / 2;
            ASSERT_TRUE(device().tap(x, y) && sync());
        };
        tapKey(rom::KeyKind::shift, 0);
        tapKey(rom::KeyKind::character, u'h');
        tapKey(rom::KeyKind::character, u'i');
        tapKey(rom::KeyKind::character, u'1');
        tapKey(rom::KeyKind::backspace, 0);

        std::vector<std::string> typed;
        // rfind with position 0 looks at the start of the line alone, which makes it a prefix
        // test. Lines about other messages are dropped, since the probe logs more than the
        // characters.
        for (const std::string& line : journal("EDIT"))
            if (line.rfind("posted 102 ", 0) == 0)
                typed.push_back(line);
        // The numbers are hexadecimal: message 102 is WM_CHAR, 48 is H, 69 is i, 31 is 1 and 8 is
        // backspace. Shift was tapped once before h and i, so this also checks that it applies to
        // one character and then lets go.
        EXPECT_EQ(typed,
            (std::vector<std::string> {
                "posted 102 48 1", "posted 102 69 1", "posted 102 31 1", "posted 102 8 1" }));
        auto list = device().windows();
        ASSERT_TRUE(list);
        const auto edit = std::find_if(list.value().begin(), list.value().end(),
            [](const emu::WindowSummary& window) { return window.title == u"EDIT"; });
        ASSERT_NE(edit, list.value().end());
        EXPECT_TRUE(edit->foreground) << "taps on the panel leave the focus where it was";
    }

    TEST_F(ShellTest, TodayScreenReadsItsItemsAgainOnTheSettingChange)
    {
        // The fourth item's bullet: below the bars, the header and three items, at 192 dpi.
        const int bulletX = 28, bulletY = 52 + 104 + 6 + 8 + 3 * 80 + 26;
        // The sum above gives y = 436. Taken before the item exists, this shot shows that the spot
        // is plain background, without which the later change of colour would prove nothing.
        EXPECT_EQ(pixel(screenshot("before"), bulletX, bulletY), rom::art::todayBackground);

        // The bullet is looked for in the fourth place, so the Order value must sort this item
        // behind the three that are already there.
        const std::u16string key = std::u16string(shell::todayItemsKey) + u"\\Korvalo";
        ASSERT_EQ(shell::writeRegistryDword(kernel::RegistryRoot::localMachine, key, u"Order", 40),
            kernel::regSuccess);
        ASSERT_EQ(shell::writeRegistryString(kernel::RegistryRoot::localMachine, key, u"Text", u"Unlocked"),
            kernel::regSuccess);
        // The registry is written straight from the test and the shell is not told. The sync gives
        // it the chance to repaint anyway, so the unchanged picture means that it did not read the
        // items again.
        ASSERT_TRUE(sync());
        EXPECT_EQ(pixel(screenshot("unchanged"), bulletX, bulletY), rom::art::todayBackground)
            << "items are read again only when told";

        const auto pid = probe(u"todayrefresh");
        ASSERT_TRUE(pid);
        ASSERT_EQ(waitForExit(*pid), 0);
        ASSERT_TRUE(sync());
        EXPECT_EQ(pixel(screenshot("after"), bulletX, bulletY), rom::art::todayHeader);

        // Enabled set to 0 takes the item off the screen while its key, Order and Text stay in the
        // registry. This too needs the refresh that follows.
        ASSERT_EQ(shell::writeRegistryDword(kernel::RegistryRoot::localMachine, key, u"Enabled", 0),
            kernel::regSuccess);
        const auto again = probe(u"todayrefresh");
        ASSERT_TRUE(again);
        ASSERT_EQ(waitForExit(*again), 0);
        ASSERT_TRUE(sync());
        EXPECT_EQ(pixel(screenshot("disabled"), bulletX, bulletY), rom::art::todayBackground);
    }

    TEST_F(ShellTest, FullScreenWindowHidesTheBarsAlsoUnderItsMessageBoxAndTheyReturnWhenItCloses)
    {
        const auto button = findWindowOfClass(shell::inputButtonClass);
        // The panel is raised first so that the probe's request to lower it has something to act
        // on; otherwise the check that it is down would hold from the start.
        ASSERT_TRUE(button && tapCentre(*button) && panelUp());
        // Returns the state of the task bar alone. The input button is compared with it on each
        // call, so a caller that expects one value checks both windows.
        auto barsShown = [&] {
            const auto taskBar = findWindowOfClass(shell::taskBarClass);
            const auto inputButton = findWindowOfClass(shell::inputButtonClass);
            EXPECT_TRUE(taskBar && inputButton);
            EXPECT_EQ(taskBar && taskBar->visible, inputButton && inputButton->visible)
                << "the probe asks for both at once";
            return taskBar && taskBar->visible;
        };

        // This probe stays running behind its message box until its window is closed near the end
        // of the test, so it is synced here and not waited for.
        const auto pid = probe(u"fullscreen");
        ASSERT_TRUE(pid && sync());
        EXPECT_EQ(journal("ShellProbe"), std::vector<std::string> { "full panel 0" });
        EXPECT_FALSE(panelUp()) << "force down lowers the panel";
        const auto box = findWindowOf(u"Dialog", u"Probe");
        ASSERT_TRUE(box) << "the message box is up";
        EXPECT_TRUE(box->foreground);
        EXPECT_FALSE(barsShown()) << "a message box owned by the full-screen window keeps it full";

        ASSERT_TRUE(pressKey(ui::key::enter));
        ASSERT_TRUE(sync());
        // The second line appears once Enter has closed the message box. It shows that the box is
        // really gone before the bars are checked again.
        ASSERT_EQ(journal("ShellProbe").size(), 2u);
        EXPECT_FALSE(barsShown()) << "the window in front again still wants the screen";
        const fs::path full = screenshot("full");
        EXPECT_NE(pixel(full, 240, 2), rom::art::barColor);

        // Everything after "close " is the title of the window, spaces included. The closer is a
        // second run of the same program and ends first; the full-screen run ends with 0 because
        // its window was closed.
        const auto closer = probe(u"close Full screen");
        ASSERT_TRUE(closer);
        ASSERT_EQ(waitForExit(*closer), 0);
        ASSERT_EQ(waitForExit(*pid), 0);
        ASSERT_TRUE(sync());
        EXPECT_TRUE(barsShown());
        EXPECT_EQ(pixel(screenshot("back"), 240, 2), rom::art::barColor);
    }

    TEST_F(ShellTest, AnAlarmDueDuringSleepWakesTheDeviceWithTheReminderWhichAPostedDestroyCloses)
    {
        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        // The alarm is set from the device's own clock, read just before, and not from the host's.
        // 10 * 60'000 ms are ten minutes, which the test passes in steps of nine and one to look
        // at both sides of the due time.
        const auto alarm = device().addAlarm(status.value().localTimeMs + 10 * 60'000, u"Dentist", u"");
        ASSERT_TRUE(alarm) << alarm.error();
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        ASSERT_TRUE(advance(9min));
        EXPECT_FALSE(findReminder()) << "nothing shows before the alarm's time";

        ASSERT_TRUE(advance(1min));
        const auto reminder = findReminder();
        ASSERT_TRUE(reminder);
        EXPECT_TRUE(reminder->visible && reminder->foreground);
        // The status is a snapshot from before the device was switched off, so it has to be read
        // again to show the power state now.
        status = device().status();
        ASSERT_TRUE(status);
        EXPECT_EQ(status.value().powerState, u"on") << "the reminder lights the screen";
        const rom::ShellLayout layout = rom::ShellLayout::forScreen(480, 640, 192);
        // The point lies 20 pixels in from the left and 4 below the top of the reminder, where its
        // upper edge is painted in the accent colour.
        EXPECT_EQ(pixel(screenshot("reminder"), layout.reminder.left + 20, layout.reminder.top + 4),
            rom::art::accent);

        const auto pid = probe(u"closereminder");
        ASSERT_TRUE(pid);
        ASSERT_EQ(waitForExit(*pid), 0);
        ASSERT_TRUE(sync());
        EXPECT_FALSE(findReminder());
        const auto desktop = findWindowOfClass(shell::desktopClass);
        ASSERT_TRUE(desktop);
        EXPECT_TRUE(desktop->foreground) << "the Today screen is in front again";

        // The shell keeps working: the next alarm opens the pop-up again.
        status = device().status();
        ASSERT_TRUE(status);
        // The clock has moved on by ten minutes since the first reading, so this alarm counts from
        // the fresh status. With the old one it would lie in the past.
        ASSERT_TRUE(device().addAlarm(status.value().localTimeMs + 60'000, u"Call back", u""));
        ASSERT_TRUE(advance(1min));
        EXPECT_TRUE(findReminder());
    }

    TEST_F(ShellTest, HardwareButtonsStartTheirAssignedProgramsUnlessSomethingElseTakesThem)
    {
        const std::u16string service = u"\\Windows\\ServiceProbe.exe";
        ASSERT_TRUE(pushProgram(programs / "ServiceProbe", service));
        // The subkey 40C1 belongs to the button app1, which is the one that starts the program
        // below. The text after the path is passed on as the program's argument and comes back in
        // its log.
        ASSERT_EQ(shell::writeRegistryString(kernel::RegistryRoot::localMachine,
                      std::u16string(shell::buttonAssignmentsKey) + u"\\40C1", u"", service + u" version"),
            kernel::regSuccess);
        // Reads the whole log each time. Since runs append to it, a larger number of lines than
        // before means that the program was started again.
        auto started = [&] { return deviceFileLines(u"\\ServiceProbe.log"); };

        ASSERT_TRUE(pressKey(ui::key::app6) && sync());
        EXPECT_TRUE(started().empty()) << "a button without a program is an ordinary key";
        ASSERT_TRUE(pressKey(ui::key::app1) && sync());
        const auto lines = started();
        ASSERT_FALSE(lines.empty()) << "the assigned program did not start";
        EXPECT_EQ(lines.front(), "started version") << "the assigned program runs with its arguments";

        // The probe holds the game input for 1000 ms. Its line "held" has to be there before the
        // button is pressed, or the press could still go to the shell.
        const auto holder = probe(u"gameinput 1000");
        ASSERT_TRUE(holder && sync());
        ASSERT_EQ(journal("ShellProbe"), std::vector<std::string> { "held" });
        const std::size_t before = started().size();
        ASSERT_TRUE(pressKey(ui::key::app1) && sync());
        EXPECT_EQ(started().size(), before) << "game input takes the buttons from the shell";
        ASSERT_TRUE(advance(1s));
        ASSERT_EQ(waitForExit(*holder), 0);
        ASSERT_TRUE(pressKey(ui::key::app1) && sync());
        // Any growth will do, so the test does not depend on how many lines one run of the program
        // writes.
        EXPECT_GT(started().size(), before);
    }

    TEST_F(ShellTest, SoftResetBootsTheShellAgainAndRunsStartUpShortcutsWithTheirArguments)
    {
        ASSERT_TRUE(pushProgram(programs / "ServiceProbe", u"\\Windows\\ServiceProbe.exe"));
        ASSERT_TRUE(writeDeviceFile(
            u"\\Windows\\StartUp\\Probe.lnk", shell::shortcutText(u"\\Windows\\ServiceProbe.exe idle")));
        const auto before = findWindowOfClass(shell::taskBarClass);
        ASSERT_TRUE(before);

        // Nothing has started ServiceProbe up to here, so the first line of its log can come from
        // nothing but the boot that follows. The pushed program and the shortcut are files and
        // outlast the reset.
        ASSERT_TRUE(device().reset(false));
        ASSERT_TRUE(sync());
        const auto lines = deviceFileLines(u"\\ServiceProbe.log");
        ASSERT_FALSE(lines.empty()) << "the StartUp shortcut did not run";
        EXPECT_EQ(lines.front(), "started idle");
        const auto after = findWindowOfClass(shell::taskBarClass);
        ASSERT_TRUE(after) << "the shell comes back with the boot";
        // A different window id tells a newly created task bar from the old one, which would
        // otherwise pass as proof that the shell had booted again.
        EXPECT_NE(after->id, before->id);
        const auto desktop = findWindowOfClass(shell::desktopClass);
        ASSERT_TRUE(desktop);
        EXPECT_TRUE(desktop->visible);
    }

    TEST_F(ShellTest, CloseRequestEndsTheActiveSyncWindow)
    {
        const auto pid = probe(u"close ActiveSync");
        ASSERT_TRUE(pid);
        ASSERT_EQ(waitForExit(*pid), 0);
        EXPECT_EQ(journal("ShellProbe"), std::vector<std::string> { "closed" });
        // The journal tells that the window was closed, which comes before the end of its process.
        // The sync lets the program finish before the process list is read.
        ASSERT_TRUE(sync());
        for (const emu::ProcessInfo& process : processes())
            EXPECT_NE(process.modulePath, u"\\Windows\\activesync.exe")
                << "the sync program ends with its window";
    }

    TEST_F(ShellTest, PlatformOwnBluetoothStackHasNoTray)
    {
        // The window and the file are checked separately, so the tray is neither running nor
        // installed on this profile.
        EXPECT_FALSE(findWindowOfClass(u"WCE_BTTRAY"));
        EXPECT_FALSE(readDeviceFile(u"\\Windows\\bttray.exe"));
    }

    // The qvga profile has the Bluetooth tray that the default profile lacks, so the two tests
    // together cover both cases.
    class TrayStackTest : public ShellTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(TrayStackTest, TrayAnswersTheStackMessagesAndSwitchesTheRadio)
    {
        ASSERT_TRUE(findWindowOfClass(u"WCE_BTTRAY"));
        const auto pid = probe(u"bluetooth");
        ASSERT_TRUE(pid);
        ASSERT_EQ(waitForExit(*pid), 0);
        // The probe writes the exchange as one line, in order: status 1, switched off, status 4,
        // switched on, status 1 again. Comparing the whole line checks the order along with the
        // values.
        EXPECT_EQ(
            journal("ShellProbe"), std::vector<std::string> { "status 1 off 1 status 4 on 1 status 1" });
    }

    struct Screen {
        const char* profile;
        const char* orientation;
    };

    // The parameter's profile decides which device is set up. The orientation is no part of the
    // profile, so each test turns the screen itself before it looks at anything.
    class ShellScreenTest : public ShellTest, public ::testing::WithParamInterface<Screen> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
    };

    TEST_P(ShellScreenTest, TodayScreenMatchesItsGoldenImage)
    {
        const std::string orientation = GetParam().orientation;
        ASSERT_TRUE(device().rotate(orientation == "landscape" ? emu::DeviceControl::Orientation::landscape
                                                               : emu::DeviceControl::Orientation::portrait));
        ASSERT_TRUE(sync());
        // The name of the golden image is put together from the parameter, for example
        // shell-today-vga-landscape, so a new profile or orientation needs an image of its own.
        EXPECT_TRUE(
            screenMatchesGolden(device(), deviceDir(), "shell-today-" + profileName() + "-" + orientation));
    }

    // "Wednesday, September 24, 2008" is about the longest long date: on a narrow screen it must
    // shrink rather than lose its year at the header's right margin.
    TEST_P(ShellScreenTest, TheLongestDateFitsTheTodayHeader)
    {
        ASSERT_TRUE(device().rotate(std::string(GetParam().orientation) == "landscape"
                ? emu::DeviceControl::Orientation::landscape
                : emu::DeviceControl::Orientation::portrait));
        // Milliseconds since 1970, taken as local time without a zone offset: 1222246800 seconds
        // are 14146 days and 9 hours.
        constexpr std::int64_t wednesday24September2008 = 1222246800000; // 09:00
        ASSERT_TRUE(device().setLocalTime(wednesday24September2008));
        ASSERT_TRUE(advance(60s)) << "the desktop repaints on the minute";
        const gfx::Bitmap image = gfx::loadImageFile(screenshot("long-date"));
        ASSERT_TRUE(image);
        const gfx::Surface& screen = image.surface();
        const int scale = profileName() == "vga" ? 2 : 1;
        int headerTop = 0;
        // Searches down column 1 for the header, so the height of the bar above need not be known
        // here. The bound keeps the loop inside the image, and the ASSERT below reports a header
        // that was not found.
        while (
            headerTop < screen.height() && gfx::toColorRef(screen.at(1, headerTop)) != rom::art::todayHeader)
            ++headerTop;
        ASSERT_LT(headerTop, screen.height()) << "no Today header";
        // A clipped line is cut through a glyph: ink in the line's last column.
        const int lastColumn = screen.width() - 6 * scale - 1;
        // On a 480-pixel vga screen scale is 2, so this looks at column 480 - 12 - 1 = 467 in the
        // rows from 12 to 55 below the header's top. Any colour but the header's counts as ink.
        for (int y = headerTop + 6 * scale; y < headerTop + 28 * scale; ++y)
            ASSERT_EQ(gfx::toColorRef(screen.at(lastColumn, y)), rom::art::todayHeader)
                << "the date is cut at the margin, row " << y;
    }

    // The task bar's clock reads like the locked screen's: the user's time format without seconds,
    // 12-hour with its marker in the United States, 24-hour in Germany.
    TEST_P(ShellScreenTest, TheTaskBarClockIsInTheUserTimeFormatWithoutSeconds)
    {
        ASSERT_TRUE(device().rotate(std::string(GetParam().orientation) == "landscape"
                ? emu::DeviceControl::Orientation::landscape
                : emu::DeviceControl::Orientation::portrait));
        constexpr std::int64_t afternoon = 1222246800000 + 4 * 3600000; // 13:00
        ASSERT_TRUE(device().setLocalTime(afternoon));
        const int dpi = profileName() == "vga" ? 192 : 96;

        struct Case {
            std::uint32_t locale;
            std::u16string_view shown;
        };
        // The order matters: each case lets one more minute pass from 13:00, so the first is seen
        // at 13:01 and the second at 13:02.
        const Case cases[] = { { 0x0409, u"1:01 PM" }, { 0x0407, u"13:02" } };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.shown.begin(), c.shown.end()));
            kernel::RegistryHandle key;
            ASSERT_EQ(kernel::regCreateKey(kernel::RegistryRoot::localMachine, kernel::localeKey, key),
                kernel::regSuccess);
            // A registry DWORD is stored with its lowest byte first, so 0x0409 becomes 09 04 00
            // 00.
            const std::vector<std::uint8_t> id { static_cast<std::uint8_t>(c.locale),
                static_cast<std::uint8_t>(c.locale >> 8), 0, 0 };
            ASSERT_EQ(
                kernel::regSetValue(key, kernel::userLocaleValue, kernel::regDword, id), kernel::regSuccess);
            ASSERT_TRUE(advance(60s)) << "the clock turns on the minute";
            const gfx::Bitmap image = gfx::loadImageFile(screenshot("clock"));
            ASSERT_TRUE(image);

            // The clock as the task bar draws it, at the bar's right end.
            const rom::ShellLayout layout = rom::ShellLayout::forScreen(image.width(), image.height(), dpi);
            const gfx::Rect bar { 0, 0, layout.taskBar.width(), layout.taskBar.height() };
            // The expected clock is drawn here with the shell's own font, colours and layout, so
            // no golden image is needed and a difference means another text or another place. The
            // bar lies at the screen's top left corner, which is why both images can be compared
            // at the same coordinates.
            gfx::Bitmap expected = gfx::Bitmap::create(bar.width(), bar.height());
            gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
            context.selectBitmap(expected);
            context.fillRect(bar, gfx::Brush::solid(rom::art::barColor));
            context.setBackgroundMode(gfx::BackgroundMode::Transparent);
            context.setTextColor(rom::art::barTextColor);
            context.selectFont(rom::art::shellFont(11, false, dpi));
            // The text is aligned to the right in a strip of fixed width. The shorter "13:02"
            // leaves bar colour at its left, where a remainder of the longer "1:01 PM" would be
            // counted as a difference.
            gfx::Rect clock { bar.right - rom::scaled(60, dpi), 0, bar.right - rom::scaled(4, dpi),
                bar.bottom };
            context.drawText(c.shown, clock,
                gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix | gfx::text::Right);
            // Each comparison adds 0 or 1, so the failure message gives the number of wrong pixels
            // and not just the first one.
            int off = 0;
            for (int y = clock.top; y < clock.bottom; ++y)
                for (int x = clock.left; x < clock.right; ++x)
                    off += gfx::toColorRef(image.surface().at(x, y))
                        != gfx::toColorRef(expected.surface().at(x, y));
            EXPECT_EQ(off, 0) << "pixels of the clock that differ";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Profiles, ShellScreenTest,
        ::testing::Values(Screen { "vga", "portrait" }, Screen { "vga", "landscape" },
            Screen { "qvga", "portrait" }, Screen { "qvga", "landscape" }),
        [](const ::testing::TestParamInfo<Screen>& screen) {
            // GoogleTest accepts letters, digits and underscores in these names, so the parts are
            // joined as in vga_portrait.
            return std::string(screen.param.profile) + "_" + screen.param.orientation;
        });

} // namespace
} // namespace kv::test
