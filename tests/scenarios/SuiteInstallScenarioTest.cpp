// The suite installed and removed as a product, through the device's installer and the suite's own
// setup library: what a fresh installation sets up, what a reinstallation keeps, what a removal
// asks and deletes, and the resident programs and start-up shortcuts the hooks clear away.

#include "tests/scenarios/KorvaloDeviceTest.h"

#include "emulator/control/PackageInstall.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/ControlNumbers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <span>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;

    constexpr std::u16string_view productFolder = u"\\Program Files\\Korvalo";
    constexpr std::u16string_view passwordFile = u"\\Windows\\config.bin";
    constexpr std::u16string_view startUpFolder = u"\\Windows\\StartUp";
    constexpr std::u16string_view idleMonitorTitle = u"KorvaloIdleProc";

    // Reads in binary so the bytes compare exactly with what readDeviceFile() returns. A file that
    // cannot be opened yields an empty string, not an error.
    std::string hostFileText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    class SuiteInstallTest : public KorvaloDeviceTest {
    protected:
        bool pushesSuite() const override { return false; }

        // Every value of the settings key, by name: type and bytes.
        std::map<std::u16string, std::pair<std::uint32_t, std::vector<std::uint8_t>>> settings()
        {
            // The map orders values by name, so two snapshots compare equal whatever order the
            // registry enumerates them in.
            std::map<std::u16string, std::pair<std::uint32_t, std::vector<std::uint8_t>>> values;
            kernel::RegistryHandle key;
            // A missing key gives an empty map, just like a key without values;
            // settingsKeyExists() tells the two apart.
            if (kernel::regOpenKey(kernel::RegistryRoot::localMachine, settingsKey, key)
                != kernel::regSuccess)
                return values;
            // The loop has no bound of its own: the first result other than success ends it, be it
            // the end of the list or an error.
            for (std::uint32_t index = 0;; ++index) {
                std::u16string name;
                std::uint32_t type = 0;
                // The buffer and its size are set up afresh for each value, because the call
                // overwrites the size with the length it stored.
                std::vector<std::uint8_t> data(4096);
                auto size = static_cast<std::uint32_t>(data.size());
                if (kernel::regEnumValue(key, index, name, &type, data.data(), &size) != kernel::regSuccess)
                    break;
                // Cut to the stored length; otherwise the unused rest of the 4096 bytes would
                // become part of the comparison.
                data.resize(size);
                values[name] = { type, data };
            }
            return values;
        }
        bool settingsKeyExists()
        {
            kernel::RegistryHandle key;
            return kernel::regOpenKey(kernel::RegistryRoot::localMachine, settingsKey, key)
                == kernel::regSuccess;
        }

        // The lists and options the program keeps in its folder, which are not the package's.
        void writeProgramData()
        {
            // These are written by the test, so no package file list accounts for them and their
            // fate depends on the answer given at removal. A failed assertion here leaves only
            // this helper, not the calling test.
            ASSERT_TRUE(writeDeviceFile(u"\\Program Files\\Korvalo\\EncListShort.dat", "short list"));
            ASSERT_TRUE(writeDeviceFile(u"\\Program Files\\Korvalo\\NotifyOptions.dat", "options"));
        }

        // Puts up a window with the monitor's title, which is what the hooks have to find. The
        // probe lies in \Windows, outside the product folder that a removal clears.
        void startIdleMonitorProbe()
        {
            ASSERT_TRUE(
                pushProgram(fs::path(KV_SCENARIO_PROGRAMS) / "WindowProbe", u"\\Windows\\WindowProbe.exe"));
            // The window's title also names its journal, \KorvaloIdleProc.log, which
            // idleMonitorProbeWasClosed() reads.
            ASSERT_TRUE(run(u"\\Windows\\WindowProbe.exe", u"window KorvaloIdleProc"));
            ASSERT_TRUE(sync());
            // Without this check, a probe that failed to show its window would make the later
            // "window is gone" expectations pass for nothing.
            ASSERT_TRUE(findWindow(idleMonitorTitle));
        }
        bool idleMonitorProbeWasClosed()
        {
            // The space after the number matters: "sent 100 41 1" must not count as message 10.
            // The word "sent" also requires that the message was sent and not posted.
            for (const std::string& line : deviceFileLines(u"\\KorvaloIdleProc.log"))
                if (line.starts_with("sent 10 "))
                    return true;
            return false;
        }
    };

    TEST_F(SuiteInstallTest, FreshInstallSetsUpSoundsAndPasswordAndTheInstalledProgramLocksAndUnlocks)
    {
        ASSERT_TRUE(installSuite());

        // Each row is a value name and its exact string. The flag OffBluetooth is stored as the
        // text "true", not as a number, so one type check serves the whole table.
        const std::pair<std::u16string_view, std::u16string_view> expected[] = {
            { u"CallFile", u"\\Program Files\\Korvalo\\Sounds\\call.wav" },
            { u"KeypadFile", u"\\Program Files\\Korvalo\\Sounds\\button.wav" },
            { u"LockFile", u"\\Program Files\\Korvalo\\Sounds\\lock.wav" },
            { u"NotifyFile", u"\\Program Files\\Korvalo\\Sounds\\message.wav" },
            { u"OffFile", u"\\Program Files\\Korvalo\\Sounds\\shutdown.wav" },
            { u"SmsFile", u"\\Program Files\\Korvalo\\Sounds\\sms.wav" },
            { u"MailFile", u"\\Program Files\\Korvalo\\Sounds\\mail.wav" },
            { u"OffBluetooth", u"true" },
        };
        std::vector<std::u16string> names;
        for (const auto& [name, data] : expected) {
            names.emplace_back(name);
            const auto value = readRegistry(kernel::RegistryRoot::localMachine, settingsKey, name);
            ASSERT_TRUE(value) << kernel::toUtf8(name);
            EXPECT_EQ(value->type, kernel::regSz);
            EXPECT_EQ(value->data, utf16Bytes(data)) << kernel::toUtf8(name) << ": with its terminator";
            // The suffix picks the seven rows whose data is a path; OffBluetooth holds no path and
            // is skipped.
            if (name.ends_with(u"File")) {
                EXPECT_TRUE(kernel::fileExists(data)) << kernel::toUtf8(data) << " is installed";
            }
        }
        std::vector<std::u16string> written;
        for (const auto& [name, value] : settings())
            written.push_back(name);
        // settings() comes out sorted by name while the table does not (MailFile stands near its
        // end), so the names are sorted before the two lists are compared.
        std::ranges::sort(names);
        EXPECT_EQ(written, names) << "nothing else is written";

        EXPECT_EQ(readDeviceFile(passwordFile), hostFileText(factoryDigest));
        // The inactivity monitor is not part of the suite yet: its start finds nothing, silently.
        for (const emu::ProcessInfo& process : processes())
            EXPECT_EQ(kernel::toUtf8(process.modulePath).find("KorvaloIdleProc"), std::string::npos);

        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(locked());
        // The installed lock sound plays to its end before the screen takes a tap.
        ASSERT_TRUE(advance(std::chrono::seconds(1)));
        ASSERT_TRUE(unlock());
        // Unlocking ends the program by itself, so a normal exit code is expected without a kill.
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_FALSE(windowTitled(u"Korvalo"));
        const auto sounds = device().sounds();
        ASSERT_TRUE(sounds) << sounds.error();
        // front() needs at least one entry. The lock sound must be the first, since locking is the
        // first thing the program did.
        ASSERT_FALSE(sounds.value().empty());
        EXPECT_EQ(sounds.value().front().path, u"\\Program Files\\Korvalo\\Sounds\\lock.wav");
        EXPECT_EQ(sounds.value().front().failure, "") << "the installed lock sound plays";
    }

    TEST_F(SuiteInstallTest, ReinstallOverKeptSettingsChangesNoSettingAndKeepsThePasswordFile)
    {
        ASSERT_TRUE(installSuite());
        writeSetting(u"CallFile", u"\\My Documents\\ring.wav");
        writeSetting(u"OffBluetooth", u"false");
        // A fresh installation does not write AutoOffDelay, so this value shows that extra
        // settings survive, while the two above show that changed defaults do.
        writeSetting(u"AutoOffDelay", 30u);
        ASSERT_TRUE(writeDeviceFile(passwordFile, "an owner's own digest"));
        // Taken after the edits and right before the second installation, so any value added,
        // dropped, retyped or rewritten makes the maps differ.
        const auto before = settings();

        ASSERT_TRUE(installSuite());
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(readDeviceFile(passwordFile), "an owner's own digest");
    }

    TEST_F(SuiteInstallTest, RemovalAsksWhetherToSaveSettings)
    {
        struct Case {
            const char* name;
            int answer;
            bool kept;
        };
        // Both cases run on the same device, so each round has to leave it without the product for
        // the next.
        for (const Case& c :
            { Case { "no deletes", ui::idNo, false }, Case { "yes keeps", ui::idYes, true } }) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(installSuite());
            writeProgramData();
            // Differs from the installed default, so the reinstallation below can tell a kept
            // value from a fresh one.
            writeSetting(u"CallFile", u"\\My Documents\\ring.wav");
            ASSERT_TRUE(writeDeviceFile(passwordFile, "an owner's own digest"));

            uninstallSuite(c.answer);
            EXPECT_FALSE(kernel::fileExists(u"\\Program Files\\Korvalo\\Korvalo.exe"))
                << "the package's files go";
            EXPECT_EQ(settingsKeyExists(), c.kept);
            EXPECT_EQ(kernel::fileExists(passwordFile), c.kept);
            EXPECT_EQ(kernel::fileExists(u"\\Program Files\\Korvalo\\EncListShort.dat"), c.kept);
            EXPECT_EQ(kernel::fileExists(u"\\Program Files\\Korvalo\\NotifyOptions.dat"), c.kept);
            // After "no" the two lists are gone and nothing holds the folder; after "yes" they
            // remain in it, so it stays.
            EXPECT_EQ(kernel::fileExists(productFolder), c.kept) << "removed only when empty";

            // A later installation finds what was kept, or starts afresh.
            ASSERT_TRUE(installSuite());
            EXPECT_EQ(readRegistryString(kernel::RegistryRoot::localMachine, settingsKey, u"CallFile"),
                c.kept ? u"\\My Documents\\ring.wav" : u"\\Program Files\\Korvalo\\Sounds\\call.wav");
            EXPECT_EQ(readDeviceFile(passwordFile),
                c.kept ? std::string("an owner's own digest") : hostFileText(factoryDigest));
            // Answers "no" whichever case ran, so kept settings, password file and lists do not
            // leak into the next round.
            uninstallSuite(ui::idNo);
            ASSERT_FALSE(kernel::fileExists(productFolder));
        }
    }

    TEST_F(SuiteInstallTest, ProductStartUpShortcutsGoBeforeInstallingAndAfterRemoving)
    {
        // The names pin down the match: "korvalo" shows that case and extension do not matter,
        // MyKorvalo.lnk that the name must begin with the product's, and KV_Other.lnk that the KV_
        // prefix alone is not enough.
        const std::u16string_view productShortcuts[]
            = { u"Korvalo.lnk", u"KorvaloIdleProc.lnk", u"korvalo", u"KV_WatcherShortcut.lnk" };
        const std::u16string_view others[] = { u"Calendar.lnk", u"MyKorvalo.lnk", u"KV_Other.lnk" };
        // The spans give arrays of four and three names one common type, so a single loop can
        // write both.
        const auto place = [&] {
            for (const auto group : { std::span<const std::u16string_view>(productShortcuts),
                     std::span<const std::u16string_view>(others) })
                for (std::u16string_view name : group)
                    ASSERT_TRUE(
                        writeDeviceFile(std::u16string(startUpFolder) + u"\\" + std::u16string(name), "x"));
        };
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            for (std::u16string_view name : productShortcuts)
                EXPECT_FALSE(kernel::fileExists(std::u16string(startUpFolder) + u"\\" + std::u16string(name)))
                    << kernel::toUtf8(name);
            for (std::u16string_view name : others)
                EXPECT_TRUE(kernel::fileExists(std::u16string(startUpFolder) + u"\\" + std::u16string(name)))
                    << kernel::toUtf8(name);
        };

        // A matching folder is not a shortcut, and a matching link is never followed out of the device.
        ASSERT_TRUE(kernel::createDirectory(u"\\Windows\\StartUp\\Korvalo Data"));
        TemporaryFolder outside { "kv-outside" };
        const fs::path victim = outside.path() / "victim.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a hook could reach it.
        std::ofstream(victim) << "not the device's";
        // The link has a matching name but leads to a host file outside the device root. A hook
        // that wrote or deleted through it would change victim.txt.
        fs::create_symlink(victim, deviceDir() / "root" / "Windows" / "StartUp" / "KorvaloLink.lnk");

        place();
        ASSERT_TRUE(installSuite());
        check("after installing");
        EXPECT_TRUE(kernel::isDirectory(u"\\Windows\\StartUp\\Korvalo Data"));
        EXPECT_EQ(hostFileText(victim), "not the device's");

        // The installation has already deleted the product's shortcuts; without new ones the
        // removal would have nothing to clear.
        place();
        uninstallSuite(ui::idYes);
        check("after removing");
        EXPECT_EQ(hostFileText(victim), "not the device's");
    }

    TEST_F(SuiteInstallTest, HooksCloseARunningInactivityMonitorAndDropTheTodayItems)
    {
        writeValue(kernel::RegistryRoot::localMachine, std::u16string(shell::todayItemsKey) + u"\\Korvalo",
            u"Text", kernel::regSz, utf16Bytes(u"Korvalo is locked"));
        startIdleMonitorProbe();
        ASSERT_TRUE(installSuite());
        EXPECT_TRUE(idleMonitorProbeWasClosed());
        EXPECT_FALSE(findWindow(idleMonitorTitle));
        kernel::RegistryHandle item;
        // Success would mean the key planted above is still there; any other result counts as
        // gone.
        EXPECT_NE(kernel::regOpenKey(kernel::RegistryRoot::localMachine,
                      std::u16string(shell::todayItemsKey) + u"\\Korvalo", item),
            kernel::regSuccess);

        // Empties the journal, or the close message recorded during the installation would satisfy
        // the check after the removal.
        ASSERT_TRUE(writeDeviceFile(u"\\KorvaloIdleProc.log", ""));
        startIdleMonitorProbe();
        uninstallSuite(ui::idYes);
        EXPECT_TRUE(idleMonitorProbeWasClosed());
        EXPECT_FALSE(findWindow(idleMonitorTitle));
    }

} // namespace
} // namespace kv::test
