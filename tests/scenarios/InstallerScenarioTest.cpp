/*
 * Installs, reinstalls and removes a small package on a test device and checks the resulting
 * files, the installer's messages and the order of the setup hooks. A test writes a package
 * description and its source files to a temporary host folder, passes the description to the
 * emulator's install call and reads the outcome back from the device. Two device files connect a
 * test with the setup library: one tells a hook how to answer, the other collects a line per hook
 * call. The latter grows across the operations of a test, so expected lists repeat the earlier
 * lines unless the test empties it.
 */
#include "tests/harness/DeviceTest.h"

#include "emulator/control/PackageInstall.h"
#include "emulator/rom/installer/InstallerInterface.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/ControlNumbers.h"

#include <fstream>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using Lines = std::vector<std::string>;

    constexpr std::u16string_view journal = u"\\My Documents\\setup-journal.txt";
    // A line names a hook and its answer, such as "Install_Init 1" to cancel or "Uninstall_Init
    // ask" to put up a message box. Writing an empty text brings back the plain run in which the
    // hooks let the work go ahead.
    constexpr std::u16string_view answers = u"\\My Documents\\setup-answers.txt";
    constexpr std::u16string_view marker = u"\\Program Files\\Probe\\marker.txt";
    constexpr std::u16string_view data = u"\\Program Files\\Probe\\Data\\data.bin";

    // The installer's hook journal as the probe writes it, for the probe package.
    const std::string initLine
        = "Install_Init parent=Install first=1 previous=0 folder=\\Program Files\\Probe marker=absent";
    // On a reinstall the old files are still in place when Install_Init runs, hence previous=1
    // together with marker=present.
    const std::string reinitLine
        = "Install_Init parent=Install first=1 previous=1 folder=\\Program Files\\Probe marker=present";
    // The marker being present here proves that the hook runs after the copy, just as its absence
    // in the first Install_Init line proves that hook runs before it.
    const std::string exitLine
        = "Install_Exit parent=Install folder=\\Program Files\\Probe failed=0 marker=present";
    const std::string uninitLine
        = "Uninstall_Init parent=Remove folder=\\Program Files\\Probe marker=present";
    // The removal lies between the two uninstall hooks: the marker is present for Uninstall_Init
    // and gone for Uninstall_Exit.
    const std::string unexitLine = "Uninstall_Exit parent=Remove marker=absent";

    class InstallerScenarioTest : public DeviceTest {
    protected:
        // A package description in a host folder of its own, beside the files it lists.
        fs::path writePackage(const std::string& body, bool withSetup = true)
        {
            // Repeated calls within a test share this folder and overwrite the description and the
            // three source files. A test that wants other contents has to write them after this
            // call, or they are reset to the ones below.
            const fs::path folder = sources_.path();
            std::ofstream(folder / "marker.txt") << "marker";
            std::ofstream(folder / "data.bin") << "data v1";
            std::ofstream(folder / "extra.txt") << "extra";
            const fs::path description = folder / "probe.pkg";
            std::ofstream out(description);
            out << "package Probe\nfolder \\Program Files\\Probe\nfolder \\Program Files\\Probe\\Data\n"
                << body;
            if (withSetup)
                out << "setup " << (fs::path(KV_SCENARIO_PROGRAMS) / "SetupProbe.so").string() << "\n";
            // The stream is closed when the function returns, so the description is complete on
            // disk before the caller can read it.
            return description;
        }

        // A description that cannot be parsed comes back as the same kind of failure as an
        // installation that went wrong, so tests check both through one status and its error text.
        emu::ControlStatus install(const fs::path& description)
        {
            auto package = emu::readPackageDescription(description);
            if (!package)
                return emu::ControlStatus::failure(package.error());
            return emu::installPackage(device(), description, package.value());
        }

        // Starts the installer and waits for its result in one go. A test that has to act while
        // the installer is still running calls the two halves itself and keeps the process id.
        emu::ControlStatus uninstall()
        {
            auto pid = emu::startInstaller(device(), emu::InstallerVerb::uninstall, u"Probe");
            if (!pid)
                return emu::ControlStatus::failure(pid.error());
            return emu::finishInstaller(device(), pid.value());
        }

        // Asks for the installer's own record of the package instead of its files, so the tests
        // can check the record and the files separately.
        bool installed() { return readDeviceFile(u"\\Windows\\AppMgr\\Probe\\package.txt").has_value(); }

        const std::string standardFiles = "file marker.txt -> \\Program Files\\Probe\\marker.txt\n"
                                          "file data.bin -> \\Program Files\\Probe\\Data\\data.bin\n";
        TemporaryFolder sources_ { "kv-package" };
    };

    TEST_F(InstallerScenarioTest, HooksRunAroundTheCopyAndTheRemovalTakesOnlyThePackagesFiles)
    {
        const fs::path description = writePackage(standardFiles);
        ASSERT_TRUE(install(description)) << install(description).error();
        EXPECT_EQ(deviceFileLines(journal), (Lines { initLine, exitLine }));
        EXPECT_EQ(readDeviceFile(marker), "marker");
        EXPECT_EQ(readDeviceFile(data), "data v1");
        EXPECT_TRUE(installed());
        EXPECT_FALSE(kernel::fileExists(rom::installer::stagedPackageFolder(u"Probe")))
            << "staging is cleared";

        // What the program writes in its folder is not the package's.
        ASSERT_TRUE(writeDeviceFile(u"\\Program Files\\Probe\\Lists.dat", "user"));
        ASSERT_TRUE(uninstall());
        EXPECT_EQ(deviceFileLines(journal), (Lines { initLine, exitLine, uninitLine, unexitLine }));
        EXPECT_FALSE(kernel::fileExists(marker));
        // The package's subfolder held nothing but its own file and goes with it, while the folder
        // above has to stay for the user's file checked next.
        EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Probe\\Data"));
        EXPECT_EQ(readDeviceFile(u"\\Program Files\\Probe\\Lists.dat"), "user");
        EXPECT_FALSE(kernel::fileExists(u"\\Windows\\AppMgr\\Probe"));

        // The record went with the first removal, so a second one has nothing to find and must
        // fail with a message instead of passing silently.
        auto again = uninstall();
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), "no such package is installed");
    }

    TEST_F(InstallerScenarioTest, ReinstallingReplacesThePackagesFilesAndDropsWhatItNoLongerLists)
    {
        ASSERT_TRUE(
            install(writePackage(standardFiles + "file extra.txt -> \\Program Files\\Probe\\extra.txt\n")));
        ASSERT_TRUE(writeDeviceFile(u"\\Program Files\\Probe\\Lists.dat", "user"));

        const fs::path second = writePackage(standardFiles);
        // Has to follow writePackage, which has just put "data v1" back into this file.
        std::ofstream(sources_.path() / "data.bin") << "data v2";
        ASSERT_TRUE(install(second));
        // Replacing a package runs the two install hooks again and no uninstall hook, although
        // files of the old package are removed.
        EXPECT_EQ(deviceFileLines(journal), (Lines { initLine, exitLine, reinitLine, exitLine }));
        EXPECT_EQ(readDeviceFile(data), "data v2");
        EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Probe\\extra.txt"));
        EXPECT_EQ(readDeviceFile(u"\\Program Files\\Probe\\Lists.dat"), "user");
    }

    // Shortcuts are placed like files but live in the shell's folders: a missing folder is made, and
    // a removal or a dropped entry takes the shortcut alone.
    TEST_F(InstallerScenarioTest, ShortcutsComeAndGoWithThePackageAndLeaveTheirFolders)
    {
        const std::u16string menuShortcut = u"\\Windows\\Start Menu\\Programs\\Probe.lnk";
        const std::u16string ownShortcut = u"\\Windows\\Start Menu\\Programs\\Mine.lnk";
        const std::u16string toolShortcut = u"\\My Documents\\Links\\Tool.lnk";
        const std::string menuEntry
            = "shortcut \\Windows\\Probe.exe -> \\Windows\\Start Menu\\Programs\\Probe.lnk\n";
        const std::string toolEntry
            = "shortcut \\Program Files\\Probe\\Probe Tool.exe -> \\My Documents\\Links\\Tool.lnk\n";
        ASSERT_TRUE(writeDeviceFile(ownShortcut, "9#\\Mine.exe"));

        ASSERT_TRUE(install(writePackage(standardFiles + menuEntry + toolEntry)));
        // The number before '#' is the length of the target after it: "\Windows\Probe.exe" has 18
        // characters.
        EXPECT_EQ(readDeviceFile(menuShortcut), "18#\\Windows\\Probe.exe");
        // A target with spaces is put in quotes, and these count too: 35 characters of path and 2
        // quotes make 37.
        EXPECT_EQ(readDeviceFile(toolShortcut), "37#\"\\Program Files\\Probe\\Probe Tool.exe\"");

        ASSERT_TRUE(install(writePackage(standardFiles + menuEntry)));
        EXPECT_FALSE(kernel::fileExists(toolShortcut)) << "an entry the new package drops goes";
        EXPECT_TRUE(kernel::isDirectory(u"\\My Documents\\Links"));
        EXPECT_TRUE(kernel::fileExists(menuShortcut));

        ASSERT_TRUE(uninstall());
        EXPECT_FALSE(kernel::fileExists(menuShortcut));
        EXPECT_EQ(readDeviceFile(ownShortcut), "9#\\Mine.exe");

        // An installation undone by its setup library takes its shortcuts and the folders it made.
        ASSERT_TRUE(writeDeviceFile(answers, "Install_Exit 1\n"));
        // Neither New nor Deep exists beforehand, so the undo has to remove both levels; checking
        // the upper one covers the lower.
        ASSERT_FALSE(install(writePackage(standardFiles
            + "shortcut \\Program Files\\Probe\\Probe.exe -> \\My Documents\\New\\Deep\\P.lnk\n")));
        EXPECT_FALSE(kernel::fileExists(u"\\My Documents\\New"));
        EXPECT_EQ(readDeviceFile(ownShortcut), "9#\\Mine.exe");
    }

    TEST_F(InstallerScenarioTest, HookAnswersAreHonoured)
    {
        struct Case {
            std::string answer;
            // Whether the package is still on the device once the case has failed. It is true for
            // a cancelled removal, which must leave the record, the files and the folder as they
            // were.
            bool installs;
            Lines journal;
            std::string error;
        };
        const Case cases[] = {
            { "Install_Init 1\n", false, { initLine }, "the setup library cancelled; nothing was changed" },
            { "Install_Exit 1\n", false, { initLine, exitLine },
                "the setup library's Install_Exit asked to undo the installation; it was removed again" },
            { "Uninstall_Init 1\n", true, { initLine, exitLine, uninitLine },
                "the setup library cancelled; nothing was changed" },
        };
        const fs::path description = writePackage(standardFiles);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answer);
            ASSERT_TRUE(writeDeviceFile(answers, c.answer));
            // Emptied per case so that the expected lines are those of this case alone.
            ASSERT_TRUE(writeDeviceFile(journal, ""));
            auto outcome = install(description);
            // The removal is tried after a successful installation, which is how the
            // Uninstall_Init case reaches its hook. In the other two cases the installation's own
            // failure is kept as the outcome.
            if (outcome)
                outcome = uninstall();
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
            EXPECT_EQ(deviceFileLines(journal), c.journal);
            EXPECT_EQ(installed(), c.installs);
            EXPECT_EQ(kernel::fileExists(marker), c.installs);
            EXPECT_EQ(kernel::fileExists(u"\\Program Files\\Probe"), c.installs) << "folders it made go too";
            // The answer must be withdrawn before the clean-up below, or Uninstall_Init would
            // cancel that removal as well and the package would stay.
            ASSERT_TRUE(writeDeviceFile(answers, ""));
            if (c.installs) {
                ASSERT_TRUE(uninstall());
            }
        }
    }

    TEST_F(InstallerScenarioTest, ASetupMessageBoxIsOwnedByTheInstallerWindowAndWaitsForItsAnswer)
    {
        ASSERT_TRUE(install(writePackage(standardFiles)));
        ASSERT_TRUE(writeDeviceFile(answers, "Uninstall_Init ask\n"));
        auto pid = emu::startInstaller(device(), emu::InstallerVerb::uninstall, u"Probe");
        ASSERT_TRUE(pid);
        // Reports a failure while the box is open, yet the installer keeps running, so the same
        // process id can be finished again once the box is answered.
        auto waiting = emu::finishInstaller(device(), pid.value());
        ASSERT_FALSE(waiting);
        EXPECT_NE(waiting.error().find("waiting for an answer on the screen"), std::string::npos)
            << waiting.error();
        const auto box = findWindow(u"Setup probe");
        ASSERT_TRUE(box);
        const auto owner = findWindow(u"Remove");
        ASSERT_TRUE(owner);
        // A lower zOrder is nearer to the front.
        EXPECT_TRUE(box->zOrder < owner->zOrder) << "the box is above its owner";

        ASSERT_TRUE(tapControl(u"Setup probe", ui::idNo));
        auto outcome = emu::finishInstaller(device(), pid.value());
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "the setup library cancelled; nothing was changed");
        EXPECT_TRUE(kernel::fileExists(marker));
        EXPECT_TRUE(installed());
    }

    TEST_F(InstallerScenarioTest, APackageWithoutSetupLibraryInstallsByCopyingAlone)
    {
        ASSERT_TRUE(install(writePackage(standardFiles, false)));
        EXPECT_EQ(readDeviceFile(marker), "marker");
        EXPECT_TRUE(deviceFileLines(journal).empty());
        ASSERT_TRUE(uninstall());
        // With no foreign file left inside, the package's folder itself goes too.
        EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Probe"));
    }

    TEST_F(InstallerScenarioTest, APackageThatCannotBePlacedChangesNothing)
    {
        struct Case {
            std::string body;
            std::string error; // after the description's path
        };
        // The bodies cover a missing source, a path with "..", a character not allowed in a file
        // name, an entry without a target, and a shortcut that climbs above the root.
        const Case cases[] = {
            { "file missing.txt -> \\Program Files\\Probe\\m.txt\n", ": no host file " },
            { "file marker.txt -> \\Program Files\\..\\m.txt\n",
                ": '\\Program Files\\..\\m.txt' is not a path inside the device" },
            { "file marker.txt -> \\Program Files\\Probe\\a|b.txt\n",
                ": '\\Program Files\\Probe\\a|b.txt' is not a path inside the device" },
            { "file marker.txt\n", ": line 4: a file entry is 'file SOURCE -> DEVICE-PATH'" },
            { "shortcut \\Program Files\\Probe\\p.exe -> \\..\\p.lnk\n",
                ": '\\..\\p.lnk' is not a path inside the device" },
        };
        for (const Case& c : cases) {
            const fs::path description = writePackage(c.body);
            auto outcome = install(description);
            ASSERT_FALSE(outcome) << c.body;
            // Compares the beginning alone, because a message may go on after the expected text,
            // as the one about the missing host file does.
            EXPECT_TRUE(outcome.error().starts_with(description.string() + c.error)) << outcome.error();
            EXPECT_EQ(outcome.error().find('\n'), std::string::npos) << "one line";
            EXPECT_FALSE(kernel::fileExists(u"\\Windows\\AppMgr")) << c.body;
            EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Probe")) << c.body;
        }

        // A file that cannot be placed on the device undoes what was placed; Install_Exit never runs.
        ASSERT_TRUE(writeDeviceFile(u"\\Program Files\\Blocked", "a file where a folder should be"));
        auto outcome
            = install(writePackage(standardFiles + "file extra.txt -> \\Program Files\\Blocked\\x.txt\n"));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(),
            "a folder or file could not be placed on the device; the package was not installed");
        // Install_Init has already run when the copy fails, so its line stays in the journal even
        // though the files are taken back.
        EXPECT_EQ(deviceFileLines(journal), Lines { initLine });
        EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Probe"));
        EXPECT_FALSE(installed());
    }

} // namespace
} // namespace kv::test
