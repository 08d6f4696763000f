#pragma once

// A GoogleTest fixture that runs each test against a fresh device: created in a temporary
// folder, booted with the manual clock, reached through the typed control interface, and
// shut down and removed afterwards whatever the test did.

#include "emulator/control/DeviceControl.h"
#include "emulator/control/DeviceLauncher.h"
#include "platform/kernel/Registry.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

class DeviceTest : public ::testing::Test {
protected:
    // The profile the device is created with; a fixture overrides it for other hardware.
    virtual std::string profileName() const { return "vga"; }
    // Devices boot without the shell and its company (no windows but the test's own) unless a
    // fixture asks for them; then the test starts once the shell has painted.
    virtual bool bootsWithShell() const { return false; }

    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& deviceDir() const { return deviceDir_; }
    emu::DeviceControl& device() { return *control_; }

    // A program of the build tree (a test program of tests/scenarios/programs, for example).
    static std::filesystem::path builtProgram(std::string_view name);
    // Copies a host program into the device, keeping it executable; false on failure.
    bool pushProgram(const std::filesystem::path& hostProgram, std::u16string_view devicePath);

    // Each helper records a test failure with devd's reason when the device refuses.
    std::optional<std::uint32_t> run(std::u16string_view devicePath, std::u16string_view commandLine = {});
    std::optional<std::int32_t> waitForExit(std::uint32_t pid);
    bool advance(std::chrono::milliseconds duration);
    bool sync();
    std::vector<emu::ProcessInfo> processes();
    bool isRunning(std::uint32_t pid);

    // Screens: top-level windows by exact title or by class (the first listed, shown or not), their
    // controls by id from the owner's window tree, and input that settles the device before it
    // returns. Each records devd's reason on failure.
    std::optional<emu::WindowSummary> findWindow(std::u16string_view title);
    std::optional<emu::WindowSummary> findWindowOfClass(std::u16string_view className);
    // The first shown one (a class may also have hidden windows: a menu bar kept for later).
    std::optional<emu::WindowSummary> findShownWindowOfClass(std::u16string_view className);
    std::vector<emu::WindowNode> controlTree(std::u16string_view title);
    std::optional<emu::WindowNode> findControl(std::u16string_view title, std::uint32_t controlId);
    bool tapControl(std::u16string_view title, std::uint32_t controlId);
    bool typeText(std::u16string_view text);
    bool pressKey(std::uint8_t virtualKey);

    // Stops devd (as a shutdown does) and boots the same folder again.
    bool restartDevice();
    // Kills devd at once, as a crash would, and leaves its programs to themselves.
    void killDevice();
    // How the harness boots: the manual clock, the devd of the build tree, the shell if asked for.
    emu::BootOptions bootOptions() const;

    // Files under the device's `\`, by device path; nullopt when missing or outside the root.
    std::optional<std::string> readDeviceFile(std::u16string_view devicePath);
    bool writeDeviceFile(std::u16string_view devicePath, std::string_view content);
    // A device text file's lines (a journal a test program writes); empty when the file is missing.
    std::vector<std::string> deviceFileLines(std::u16string_view devicePath);
    // Lines of the device's event log, without their tick stamps when `withTicks` is false.
    std::vector<std::string> eventLog(bool withTicks = false);

    // The device's registry, read directly: type and exact bytes, nullopt when missing.
    struct RegistryValue {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
    };
    std::optional<RegistryValue> readRegistry(
        kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name);
    std::optional<std::uint32_t> readRegistryDword(
        kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name);
    std::optional<std::u16string> readRegistryString(
        kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name);

private:
    bool boot();
    void stopDevice();

    TemporaryFolder folder_ { "kv-device" }; // removed after TearDown has stopped devd
    std::filesystem::path deviceDir_;
    std::unique_ptr<emu::DeviceControl> control_;
    pid_t devdPid_ = 0;
};

} // namespace kv::test
