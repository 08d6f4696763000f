// The installed suite as a person finds it: the package's Start menu rows with the program logo,
// a row that starts the lock, and a removal that takes the package's rows and nothing else.

#include "tests/scenarios/KorvaloDeviceTest.h"
#include "tests/scenarios/StartMenuFixture.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/Shortcut.h"

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    const std::u16string programsFolder = std::u16string(shell::startMenuProgramsFolder) + u"\\";
    const std::u16string korvaloShortcut = programsFolder + u"Korvalo.lnk";
    const std::u16string lockAndShutShortcut = programsFolder + u"KV Lock-n-Shut.lnk";
    const std::u16string ownShortcut = programsFolder + u"Notes.lnk";

    class SuiteStartMenuTest : public StartMenuFixture<KorvaloDeviceTest> {
    protected:
        bool pushesSuite() const override { return false; }

        // How far the icon of a row is from the program logo.
        int logoPixelsOff(const gfx::Bitmap& screen, const emu::WindowSummary& menu, int row)
        {
            const gfx::Bitmap logo = programLogoArt(s(16));
            EXPECT_TRUE(logo);
            return pixelsOff(screen, iconOrigin(menu, row), logo, programLogoKey);
        }
    };

    TEST_P(SuiteStartMenuTest, InstallAddsBothProgramsWithTheLogoAndTheKorvaloRowLocks)
    {
        ASSERT_TRUE(installSuite());
        EXPECT_EQ(shell::readShortcut(korvaloShortcut), u"\"\\Program Files\\Korvalo\\Korvalo.exe\"");
        EXPECT_EQ(
            shell::readShortcut(lockAndShutShortcut), u"\"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe\"");

        // Row 0 is Today; then by name ignoring case: "Korvalo", "KV Lock-n-Shut".
        auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->height, menuHeight(3));
        const gfx::Bitmap screen = screenshot("start-menu-installed");
        ASSERT_TRUE(screen);
        EXPECT_EQ(logoPixelsOff(screen, *menu, 1), 0) << "Korvalo lacks the logo";
        EXPECT_EQ(logoPixelsOff(screen, *menu, 2), 0) << "KV Lock-n-Shut lacks the logo";
        EXPECT_NE(
            pixelsOff(screen, iconOrigin(*menu, 1), genericProgramArt(s(16)), shell::systemIconKeyColor), 0)
            << "the logo and the generic icon must differ for the rows to tell anything";

        ASSERT_TRUE(tapRow(*menu, 1));
        EXPECT_FALSE(findWindowOfClass(shell::startMenuClass));
        ASSERT_TRUE(locked()) << "the Korvalo row did not start the lock";
        // The installed lock sound plays to its end before the screen takes a tap.
        ASSERT_TRUE(advance(1s));
        ASSERT_TRUE(unlock());
        EXPECT_FALSE(windowTitled(u"Korvalo"));
    }

    TEST_P(SuiteStartMenuTest, RemovalTakesThePackageRowsAndKeepsTheOwnersShortcut)
    {
        ASSERT_TRUE(installSuite());
        ASSERT_TRUE(shell::writeShortcut(ownShortcut, u"\\Windows\\notes.exe"));

        // A soft reset keeps files: the Start menu looks the same after it.
        ASSERT_TRUE(device().reset(false));
        ASSERT_TRUE(sync());
        for (const std::u16string& shortcut : { korvaloShortcut, lockAndShutShortcut, ownShortcut })
            EXPECT_TRUE(kernel::fileExists(shortcut)) << kernel::toUtf8(shortcut);

        uninstallSuite(ui::idNo);
        EXPECT_FALSE(kernel::fileExists(korvaloShortcut));
        EXPECT_FALSE(kernel::fileExists(lockAndShutShortcut));
        EXPECT_EQ(shell::readShortcut(ownShortcut), u"\\Windows\\notes.exe");
        const auto menu = openStartMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->height, menuHeight(2)) << "Today and the owner's own row";
    }

    INSTANTIATE_TEST_SUITE_P(Profiles, SuiteStartMenuTest,
        ::testing::Values(StartMenuProfile { "vga", 2 }, StartMenuProfile { "qvga", 1 }),
        startMenuProfileName);

} // namespace
} // namespace kv::test
