// The shell's Start menu on a booted handheld: the programs it lists with the icons their files
// carry (the generic program icon for a file without one, a damaged one or no program at all), and
// what a tap on a row does.

#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/Shortcut.h"
#include "platform/shell/SystemImageList.h"
#include "tests/harness/DeviceTest.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    const fs::path suite = fs::path(KV_BINARY_DIR) / "suite";
    constexpr gfx::ColorRef menuBackground = 0xFFFFFF;
    constexpr gfx::ColorRef logoKey = 0x7B7B00;
    constexpr std::u16string_view launcherPath = u"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe";

    struct Profile {
        std::string name;
        int scale; // device pixels per 96-dpi unit
    };

    void PrintTo(const Profile& profile, std::ostream* out)
    {
        *out << profile.name;
    }

    class StartMenuTest : public DeviceTest, public ::testing::WithParamInterface<Profile> {
    protected:
        std::string profileName() const override { return GetParam().name; }
        bool bootsWithShell() const override { return true; }

        int s(int logical) const { return logical * GetParam().scale; }

        bool tapStartIcon()
        {
            const auto bar = findWindowOfClass(shell::taskBarClass);
            EXPECT_TRUE(bar) << "no task bar";
            return bar && device().tap(bar->x + bar->height / 2, bar->y + bar->height / 2) && sync();
        }

        std::optional<emu::WindowSummary> openStartMenu()
        {
            if (!tapStartIcon())
                return std::nullopt;
            auto menu = findWindowOfClass(shell::startMenuClass);
            EXPECT_TRUE(menu) << "the start icon opened no menu";
            return menu;
        }

        gfx::Point iconOrigin(const emu::WindowSummary& menu, int row) const
        {
            return { menu.x + s(6), menu.y + s(2) + row * s(24) + s(4) };
        }

        bool tapRow(const emu::WindowSummary& menu, int row)
        {
            return device().tap(menu.x + s(60), menu.y + s(2) + row * s(24) + s(12)) && sync();
        }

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

        void makeProgramsFolder()
        {
            ASSERT_TRUE(kernel::createDirectory(u"\\Windows\\Start Menu"));
            ASSERT_TRUE(kernel::createDirectory(shell::startMenuProgramsFolder));
        }

        // How many pixels of the icon's area differ from the icon drawn over the menu.
        int pixelsOff(
            const gfx::Bitmap& screen, gfx::Point origin, const gfx::Bitmap& icon, gfx::ColorRef key)
        {
            int off = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const gfx::ColorRef drawn = gfx::toColorRef(icon.surface().at(x, y));
                    const gfx::ColorRef expected = drawn == key ? menuBackground : drawn;
                    off += gfx::toColorRef(screen.surface().at(origin.x + x, origin.y + y)) != expected;
                }
            return off;
        }

        gfx::Bitmap screenshot(const std::string& name)
        {
            const fs::path file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            return gfx::loadImageFile(file);
        }
    };

    std::vector<std::uint8_t> hostFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    // The launcher's logo as the build rendered it, and the generic program icon, at the menu's size.
    gfx::Bitmap logoArt(int side)
    {
        return gfx::loadImageFile(fs::path(KV_BINARY_DIR) / "launchers/icons/kv_lock_and_shut"
            / ("KVLOGO-" + std::to_string(side) + ".png"));
    }

    gfx::Bitmap genericArt(int side)
    {
        int index = 0;
        for (const auto& art : shell::detail::systemIconArt())
            if (art.size == side && index++ == shell::systemIcon::program)
                return gfx::decodeImage(art.bytes);
        return {};
    }

    TEST_P(StartMenuTest, ListedProgramsShowTheirOwnIconOrTheGenericOne)
    {
        makeProgramsFolder();
        ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", launcherPath));
        ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", u"\\Program Files\\Korvalo\\KV_ShutDown.exe"));
        writeShortcut(u"Lock-n-Shut.lnk", std::u16string(u"\"") + std::u16string(launcherPath) + u"\"");
        writeShortcut(u"Shut down.lnk", u"\"\\Program Files\\Korvalo\\KV_ShutDown.exe\"");
        writeShortcut(u"Gone.lnk", u"\"\\Program Files\\Gone.exe\"");

        const std::vector<std::uint8_t> launcher = hostFile(suite / "KV_Lock-n-Shut.exe");
        ASSERT_FALSE(launcher.empty());
        std::vector<std::uint8_t> damaged = launcher;
        const std::string_view magic = "KVIC";
        const auto directory = std::search(damaged.begin(), damaged.end(), magic.begin(), magic.end());
        ASSERT_NE(directory, damaged.end());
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
        const int side = s(16);
        const gfx::Bitmap logo = logoArt(side);
        const gfx::Bitmap generic = genericArt(side);
        ASSERT_TRUE(logo && generic);
        const gfx::Bitmap screen = screenshot("start-menu");
        ASSERT_TRUE(screen);

        // By name ignoring case; the text file is not listed. Row 0 is Today.
        struct Row {
            const char* name;
            bool logo;
        };
        const Row rows[] = { { "Broken icons", false }, { "Cut short", false }, { "Gone", false },
            { "Lock-n-Shut", true }, { "Notes", false }, { "Shut down", false } };
        EXPECT_EQ(menu->height, s(4) + 7 * s(24)) << "Today and six programs";
        for (int row = 1; row <= 6; ++row) {
            const Row& expected = rows[row - 1];
            const gfx::Point origin = iconOrigin(*menu, row);
            EXPECT_EQ(pixelsOff(screen, origin, expected.logo ? logo : generic,
                          expected.logo ? logoKey : shell::systemIconKeyColor),
                0)
                << expected.name << (expected.logo ? " lacks the logo" : " lacks the generic icon");
        }
        EXPECT_NE(pixelsOff(screen, iconOrigin(*menu, 4), generic, shell::systemIconKeyColor), 0)
            << "the logo and the generic icon must differ for the rows to tell anything";
    }

    TEST_P(StartMenuTest, ARowStartsItsProgramOrShowsTodayAndTheMenuGoes)
    {
        makeProgramsFolder();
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
        ASSERT_TRUE(tapRow(*menu, 1));
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        const auto running = processes();
        EXPECT_TRUE(std::any_of(running.begin(), running.end(), [](const emu::ProcessInfo& process) {
            return process.modulePath == launcherPath;
        })) << "the launcher did not start";
    }

    TEST_P(StartMenuTest, TheMenuGoesWhenTheScreenTurns)
    {
        ASSERT_TRUE(openStartMenu());
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        const auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->height, s(4) + s(24)) << "only Today without a programs folder";
    }

    std::string profileTestName(const ::testing::TestParamInfo<Profile>& profile)
    {
        return profile.param.name;
    }

    INSTANTIATE_TEST_SUITE_P(Profiles, StartMenuTest,
        ::testing::Values(Profile { "vga", 2 }, Profile { "qvga", 1 }), profileTestName);

} // namespace
} // namespace kv::test
