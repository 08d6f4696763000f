// The Korvalo program's lock cycle on a real device: what it changes before the locked screen is
// up, what it gives back after the unlock, the waits of its command lines, its single instance and
// the launchers that lock and switch the device off.

#include "tests/harness/DeviceTest.h"

#include "app/crypto/EncryptionList.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    const std::filesystem::path suite = KV_SUITE_PROGRAMS;
    const std::filesystem::path factoryDigest
        = std::filesystem::path(KV_SOURCE_DIR) / "package" / "config.bin";
    constexpr std::u16string_view korvaloPath = u"\\Program Files\\Korvalo\\Korvalo.exe";
    constexpr std::u16string_view shutDownPath = u"\\Program Files\\Korvalo\\KV_ShutDown.exe";
    constexpr std::u16string_view lockAndShutPath = u"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe";
    constexpr std::u16string_view shortTermListPath = u"\\Program Files\\Korvalo\\EncListShort.dat";
    constexpr std::u16string_view secretPath = u"\\My Documents\\secret.txt";
    constexpr std::u16string_view settingsKey = u"Software\\Apps\\Korvalo";
    constexpr std::u16string_view commKey = u"ControlPanel\\Comm";
    constexpr std::u16string_view policyKey = u"Security\\Policies\\Shell";
    constexpr std::u16string_view factoryPassword = u"1234";
    constexpr std::u16string_view passwordTitle = u"Unlock";
    constexpr std::uint32_t passwordOkId = 1007;
    constexpr std::string_view secretText = "the plan, in plain words\n";

    // A device with the shell, the suite's programs and the factory password file.
    class KorvaloDeviceTest : public DeviceTest {
    protected:
        bool bootsWithShell() const override { return true; }

        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(suite / "Korvalo.exe", korvaloPath));
            ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", shutDownPath));
            ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", lockAndShutPath));
            ASSERT_TRUE(pushProgram(factoryDigest, u"\\Windows\\Config.bin"));
        }

        void writeSetting(std::u16string_view name, std::u16string_view text)
        {
            writeValue(
                kernel::RegistryRoot::localMachine, settingsKey, name, kernel::regSz, utf16Bytes(text));
        }
        void writeSetting(std::u16string_view name, std::uint32_t number)
        {
            writeValue(
                kernel::RegistryRoot::localMachine, settingsKey, name, kernel::regDword, dwordBytes(number));
        }
        void writeAutoConnect(std::uint32_t value)
        {
            writeValue(
                kernel::RegistryRoot::currentUser, commKey, u"AutoCnct", kernel::regDword, dwordBytes(value));
        }
        std::optional<std::uint32_t> autoConnect()
        {
            return readRegistryDword(kernel::RegistryRoot::currentUser, commKey, u"AutoCnct");
        }
        std::optional<std::uint32_t> noAutoRun()
        {
            return readRegistryDword(kernel::RegistryRoot::localMachine, policyKey, u"NoAutoRun");
        }

        // An enabled short-term list holding one file in "My Documents".
        void prepareShortTermFile()
        {
            ASSERT_TRUE(writeDeviceFile(secretPath, secretText));
            EncryptionList list;
            list.setPath(std::u16string(shortTermListPath));
            ASSERT_EQ(list.addEntry(secretPath), 0);
            list.setEnabled(1);
            ASSERT_TRUE(list.save());
            kernel::closeAllStreams();
        }
        bool shortTermListMarkedEncrypted()
        {
            EncryptionList list;
            list.setPath(std::u16string(shortTermListPath));
            const bool marked = list.load() && list.isEncrypted();
            kernel::closeAllStreams();
            return marked;
        }

        // Nullopt when no window of that title is on the device; a missing window is no failure here.
        std::optional<emu::WindowSummary> windowTitled(std::u16string_view title)
        {
            auto list = device().windows();
            if (!list) {
                ADD_FAILURE() << "windows: " << list.error();
                return std::nullopt;
            }
            for (const emu::WindowSummary& window : list.value())
                if (window.title == title && window.visible)
                    return window;
            return std::nullopt;
        }
        bool locked()
        {
            const auto screen = windowTitled(u"Korvalo");
            return screen && screen->topMost && screen->foreground;
        }

        std::optional<std::uint32_t> startKorvalo(std::u16string_view commandLine = {})
        {
            auto pid = run(korvaloPath, commandLine);
            if (pid)
                sync();
            return pid;
        }

        // A tap opens the password screen; the factory password and its OK button end the lock. The
        // short waits of the decryption notice pass too.
        bool unlock()
        {
            const auto screen = windowTitled(u"Korvalo");
            if (!screen)
                return false;
            const auto tapped = device().tap(screen->x + screen->width / 2, screen->y + screen->height / 2);
            if (!tapped) {
                ADD_FAILURE() << "tap: " << tapped.error();
                return false;
            }
            return sync() && typeText(factoryPassword) && tapControl(passwordTitle, passwordOkId)
                && advance(100ms);
        }

        // The log lines that mention any of the needles, in the order they happened.
        std::vector<std::string> eventsAbout(const std::vector<std::string>& needles)
        {
            std::vector<std::string> found;
            for (const std::string& line : eventLog())
                for (const std::string& needle : needles)
                    if (line.find(needle) != std::string::npos) {
                        found.push_back(needle);
                        break;
                    }
            return found;
        }

        static std::vector<std::uint8_t> dwordBytes(std::uint32_t value)
        {
            return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
        }
        static std::vector<std::uint8_t> utf16Bytes(std::u16string_view text)
        {
            std::vector<std::uint8_t> bytes;
            for (char16_t unit : text) {
                bytes.push_back(static_cast<std::uint8_t>(unit));
                bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            }
            bytes.insert(bytes.end(), { 0, 0 });
            return bytes;
        }
        void writeValue(kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name,
            std::uint32_t type, const std::vector<std::uint8_t>& data)
        {
            kernel::RegistryHandle handle;
            ASSERT_EQ(kernel::regCreateKey(root, key, handle), kernel::regSuccess);
            ASSERT_EQ(kernel::regSetValue(handle, name, type, data), kernel::regSuccess);
        }
    };

    class LockCycleTest : public KorvaloDeviceTest, public ::testing::WithParamInterface<std::string> {
    protected:
        std::string profileName() const override { return GetParam(); }
    };

    TEST_P(LockCycleTest, GuardsGoUpBeforeTheLockedScreenAndComeDownInReverseAfterTheUnlock)
    {
        writeSetting(u"DisableActiveSync", u"true");
        writeAutoConnect(0);
        prepareShortTermFile();
        ASSERT_TRUE(windowTitled(u"ActiveSync").has_value() || findWindow(u"ActiveSync").has_value())
            << "the sync program should be running before the lock";

        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(advance(10ms)) << "the encryption notice's short wait";
        ASSERT_TRUE(locked());
        EXPECT_FALSE(findWindow(u"ActiveSync")) << "the ActiveSync window is closed for the lock";
        EXPECT_EQ(autoConnect(), 0u);
        EXPECT_EQ(noAutoRun(), 1u);
        EXPECT_FALSE(readDeviceFile(secretPath)) << "the short-term file is encrypted while locked";
        EXPECT_TRUE(readDeviceFile(std::u16string(secretPath) + u".kvenc"));
        EXPECT_TRUE(shortTermListMarkedEncrypted());

        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_FALSE(windowTitled(u"Korvalo"));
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
        EXPECT_EQ(eventsAbout(steps), steps);
    }

    TEST_P(LockCycleTest, FilesLeftEncryptedByALockThatDiedComeBackAtTheNextUnlock)
    {
        prepareShortTermFile();
        const auto died = startKorvalo();
        ASSERT_TRUE(died);
        ASSERT_TRUE(advance(10ms)) << "the encryption notice's short wait";
        ASSERT_TRUE(locked());
        ASSERT_TRUE(device().kill(*died));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(shortTermListMarkedEncrypted());
        const auto encrypted = readDeviceFile(std::u16string(secretPath) + u".kvenc");
        ASSERT_TRUE(encrypted);

        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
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
        EXPECT_FALSE(noAutoRun());
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        kernel::RegistryHandle key;
        EXPECT_NE(kernel::regOpenKey(kernel::RegistryRoot::localMachine, policyKey, key), kernel::regSuccess)
            << "the policy key was created";
    }

    TEST_P(LockCycleTest, SecondStartWhileLockedEndsAtOnceAndTouchesNothing)
    {
        writeSetting(u"DisableActiveSync", u"true");
        const auto first = startKorvalo();
        ASSERT_TRUE(first);
        ASSERT_TRUE(locked());
        writeAutoConnect(7);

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
        writeSetting(u"StartUpAtPower", u"true");
        writeSetting(u"PowerOnDelay", 0u);
        const auto pid = startKorvalo();
        ASSERT_TRUE(pid);
        ASSERT_TRUE(unlock());
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        ASSERT_FALSE(locked());

        // Off and on again: the system starts the program, which locks at once.
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        ASSERT_TRUE(device().power(emu::PowerAction::on));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(locked());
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

        ASSERT_TRUE(advance(6299ms));
        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().powerState, u"on") << "switched off before the 6.3 s";

        ASSERT_TRUE(advance(1ms));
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
        const char* name;
        std::u16string_view commandLine;
        bool startUpAtPower;
        std::uint32_t startUpDelay;
        std::uint32_t powerOnDelay;
        std::optional<std::chrono::milliseconds> lockedAfter; // nullopt: ends without locking
    };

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
        writeAutoConnect(3);

        const auto pid = startKorvalo(testCase.commandLine);
        ASSERT_TRUE(pid);
        if (!testCase.lockedAfter) {
            EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
            EXPECT_FALSE(windowTitled(u"Korvalo"));
            EXPECT_EQ(autoConnect(), 3u) << "nothing is touched before the decision";
            EXPECT_FALSE(noAutoRun().value_or(0));
            return;
        }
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
