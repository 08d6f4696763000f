// The shell's Start menu on a booted handheld: the programs it lists with the icons their files
// carry (the generic program icon for a file without one, a damaged one or no program at all), and
// what a tap on a row does.

#include "tests/scenarios/StartMenuFixture.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/shell/Shortcut.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    const fs::path suite = fs::path(KV_BINARY_DIR) / "suite";
    constexpr std::u16string_view launcherPath = u"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe";

    class StartMenuTest : public StartMenuFixture<DeviceTest> {
    protected:
        // The assertion leaves just this helper when the write fails: the test is marked as failed
        // but runs on.
        void writeShortcut(std::u16string_view name, std::u16string_view target)
        {
            const std::u16string path
                = std::u16string(shell::startMenuProgramsFolder) + u"\\" + std::u16string(name);
            ASSERT_TRUE(writeDeviceFile(path, shell::shortcutText(target)));
        }

        void writeProgramsEntry(std::u16string_view name, const std::vector<std::uint8_t>& bytes)
        {
            const std::u16string path
                = std::u16string(shell::startMenuProgramsFolder) + u"\\" + std::u16string(name);
            ASSERT_TRUE(writeDeviceFile(path, std::string(bytes.begin(), bytes.end())));
        }
    };

    // A file that can't be opened yields an empty vector instead of an error, so callers have to
    // check for that.
    std::vector<std::uint8_t> hostFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    TEST_P(StartMenuTest, ListedProgramsShowTheirOwnIconOrTheGenericOne)
    {
        ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", launcherPath));
        ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", u"\\Program Files\\Korvalo\\KV_ShutDown.exe"));
        // The target stands in quotes because the path contains a space.
        writeShortcut(u"Lock-n-Shut.lnk", std::u16string(u"\"") + std::u16string(launcherPath) + u"\"");
        writeShortcut(u"Shut down.lnk", u"\"\\Program Files\\Korvalo\\KV_ShutDown.exe\"");
        // Nothing is pushed to this path, which makes it the shortcut to a missing program.
        writeShortcut(u"Gone.lnk", u"\"\\Program Files\\Gone.exe\"");

        const std::vector<std::uint8_t> launcher = hostFile(suite / "KV_Lock-n-Shut.exe");
        ASSERT_FALSE(launcher.empty());
        std::vector<std::uint8_t> damaged = launcher;
        const std::string_view magic = "KVIC";
        const auto directory = std::search(damaged.begin(), damaged.end(), magic.begin(), magic.end());
        ASSERT_NE(directory, damaged.end());
        // Turns the first "KVIC" in the copy into "KVIX" and leaves every other byte as it was, so
        // the file differs from the launcher by this one byte. The iterator points into `damaged`,
        // hence `launcher` stays intact for the entry cut in half below.
        directory[3] = 'X';
        writeProgramsEntry(u"Broken icons.exe", damaged);
        writeProgramsEntry(
            u"Cut short.exe", { launcher.begin(), launcher.begin() + std::ptrdiff_t(launcher.size() / 2) });
        const std::string text = "not a program";
        writeProgramsEntry(u"Notes.exe", { text.begin(), text.end() });
        writeProgramsEntry(u"Readme.txt", { text.begin(), text.end() });

        const auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->foreground);
        // 32 pixels on the vga profile and 16 on qvga; both reference icons are fetched at this
        // size, as pixelsOff compares pixel by pixel without scaling.
        const int side = s(16);
        const gfx::Bitmap logo = programLogoArt(side);
        const gfx::Bitmap generic = genericProgramArt(side);
        // pixelsOff loops over the icon's own pixels, so an icon without any would count 0
        // differences and pass for a match.
        ASSERT_TRUE(logo && generic);
        const gfx::Bitmap screen = screenshot("start-menu");
        ASSERT_TRUE(screen);

        // By name ignoring case; the text file is not listed. Row 0 is Today.
        struct Row {
            const char* name;
            bool logo;
        };
        // The order is part of the check, since a row is found by its position alone. Of the files
        // written above, just the launcher's shortcut leads to the logo; the damaged and the
        // halved copy of the same launcher must fall back to the generic icon.
        const Row rows[] = { { "Broken icons", false }, { "Cut short", false }, { "Gone", false },
            { "Lock-n-Shut", true }, { "Notes", false }, { "Shut down", false } };
        // 4 + 7 × 24 = 172 units, which is 344 pixels on vga and 172 on qvga. A listed text file
        // would add a row and make the menu 24 units higher.
        EXPECT_EQ(menu->height, menuHeight(7)) << "Today and six programs";
        for (int row = 1; row <= 6; ++row) {
            const Row& expected = rows[row - 1];
            const gfx::Point origin = iconOrigin(*menu, row);
            EXPECT_EQ(pixelsOff(screen, origin, expected.logo ? logo : generic,
                          expected.logo ? programLogoKey : shell::systemIconKeyColor),
                0)
                << expected.name << (expected.logo ? " lacks the logo" : " lacks the generic icon");
        }
        // Row 4 is Lock-n-Shut, the row that has just matched the logo.
        EXPECT_NE(pixelsOff(screen, iconOrigin(*menu, 4), generic, shell::systemIconKeyColor), 0)
            << "the logo and the generic icon must differ for the rows to tell anything";
    }

    // Goes through three ways to close the menu: the start icon again, the Today row and a program
    // row. The menu has to be opened anew before each, and the window found by that opening
    // supplies the coordinates for the tap.
    TEST_P(StartMenuTest, ARowStartsItsProgramOrShowsTodayAndTheMenuGoes)
    {
        ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", launcherPath));
        writeShortcut(u"Lock-n-Shut.lnk", std::u16string(u"\"") + std::u16string(launcherPath) + u"\"");

        // The start icon closes the menu it opened.
        ASSERT_TRUE(openStartMenu());
        ASSERT_TRUE(tapStartIcon());
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));

        auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(tapRow(*menu, 0));
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        const auto desktop = findWindowOfClass(shell::desktopClass);
        ASSERT_TRUE(desktop);
        EXPECT_TRUE(desktop->foreground);

        menu = openStartMenu();
        ASSERT_TRUE(menu);
        // The single shortcut written above is the first row below Today.
        ASSERT_TRUE(tapRow(*menu, 1));
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        const auto running = processes();
        EXPECT_TRUE(std::any_of(running.begin(), running.end(), [](const emu::ProcessInfo& process) {
            return process.modulePath == launcherPath;
        })) << "the launcher did not start";
    }

    TEST_P(StartMenuTest, TheMenuGoesWhenTheScreenTurns)
    {
        // The menu must be open before the turn, or its absence afterwards would prove nothing.
        ASSERT_TRUE(openStartMenu());
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        // openStartMenu looks up the task bar again, so the tap lands on the bar's place in
        // landscape. The new menu is 4 + 24 = 28 units high, 56 pixels on vga.
        const auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->height, menuHeight(1)) << "only Today: a factory device has no programs to list";
    }

    // Runs each test above once per profile, with the profile's name as the suffix of the test
    // name.
    INSTANTIATE_TEST_SUITE_P(Profiles, StartMenuTest,
        ::testing::Values(StartMenuProfile { "vga", 2 }, StartMenuProfile { "qvga", 1 }),
        startMenuProfileName);

} // namespace
} // namespace kv::test
