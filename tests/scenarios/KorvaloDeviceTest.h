#pragma once

// The fixture of the scenarios that run the suite's own programs: a device with the shell, the
// programs in their folder and the factory password file, with the steps of a lock and an unlock.
// The test binary defines KV_SUITE_PROGRAMS, the build tree's folder of the suite's programs.

#include "tests/harness/DeviceTest.h"

#include "app/crypto/EncryptionList.h"
#include "emulator/control/PackageInstall.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"
#include "platform/ui/ControlNumbers.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

inline const std::filesystem::path suite = KV_SUITE_PROGRAMS;
inline const std::filesystem::path factoryDigest
    = std::filesystem::path(KV_SOURCE_DIR) / "package" / "config.bin";
inline constexpr std::u16string_view korvaloPath = u"\\Program Files\\Korvalo\\Korvalo.exe";
inline constexpr std::u16string_view shutDownPath = u"\\Program Files\\Korvalo\\KV_ShutDown.exe";
inline constexpr std::u16string_view lockAndShutPath = u"\\Program Files\\Korvalo\\KV_Lock-n-Shut.exe";
inline constexpr std::u16string_view shortTermListPath = u"\\Program Files\\Korvalo\\EncListShort.dat";
inline constexpr std::u16string_view secretPath = u"\\My Documents\\secret.txt";
inline constexpr std::u16string_view settingsKey = u"Software\\Apps\\Korvalo";
inline constexpr std::u16string_view commKey = u"ControlPanel\\Comm";
inline constexpr std::u16string_view policyKey = u"Security\\Policies\\Shell";
inline constexpr std::u16string_view factoryPassword = u"1234";
inline constexpr std::u16string_view passwordTitle = u"Unlock";
inline constexpr std::uint32_t passwordOkId = 1007;
inline constexpr std::string_view secretText = "the plan, in plain words\n";

// A device with the shell, the suite's programs and the factory password file, pushed in place
// unless a fixture installs them itself.
class KorvaloDeviceTest : public DeviceTest {
protected:
    bool bootsWithShell() const override { return true; }
    virtual bool pushesSuite() const { return true; }

    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure() || !pushesSuite())
            return;
        ASSERT_TRUE(pushProgram(suite / "Korvalo.exe", korvaloPath));
        ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", shutDownPath));
        ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", lockAndShutPath));
        ASSERT_TRUE(pushProgram(factoryDigest, u"\\Windows\\Config.bin"));
    }

    // Installs the suite's package as `devctl install` does.
    emu::ControlStatus installSuite()
    {
        const std::filesystem::path description = emu::suitePackageDescription();
        auto package = emu::readPackageDescription(description);
        if (!package)
            return emu::ControlStatus::failure(package.error());
        return emu::installPackage(device(), description, package.value());
    }

    // Removes the suite, answering the setup library's "save settings?" question with `answer`.
    void uninstallSuite(int answer)
    {
        auto pid = emu::startInstaller(device(), emu::InstallerVerb::uninstall, u"Korvalo");
        ASSERT_TRUE(pid) << pid.error();
        auto waiting = emu::finishInstaller(device(), pid.value());
        ASSERT_FALSE(waiting) << "the removal did not ask whether to save the settings";
        const auto box = findWindow(u"Uninstall");
        ASSERT_TRUE(box);
        const auto text = findControl(u"Uninstall", ui::idStatic);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, u"Do you want to save settings?");
        ASSERT_TRUE(tapControl(u"Uninstall", static_cast<std::uint32_t>(answer)));
        auto done = emu::finishInstaller(device(), pid.value());
        ASSERT_TRUE(done) << done.error();
    }

    void writeSetting(std::u16string_view name, std::u16string_view text)
    {
        writeValue(kernel::RegistryRoot::localMachine, settingsKey, name, kernel::regSz, utf16Bytes(text));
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
        // The first paint plays the lock sound (the default lasts 400 ms where it is installed) and
        // then pauses 100 ms: the tap comes after both.
        if (!advance(std::chrono::milliseconds(500)))
            return false;
        const auto screen = windowTitled(u"Korvalo");
        if (!screen)
            return false;
        const auto tapped = device().tap(screen->x + screen->width / 2, screen->y + screen->height / 2);
        if (!tapped) {
            ADD_FAILURE() << "tap: " << tapped.error();
            return false;
        }
        return sync() && typeText(factoryPassword) && tapControl(passwordTitle, passwordOkId)
            && advance(std::chrono::milliseconds(100));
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

} // namespace kv::test
