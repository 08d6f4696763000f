#pragma once

// The console's side of installing a package: the description read and checked on the host, the
// package staged into the device, and the device's package installer run on it and waited for.

#include "emulator/control/ControlResult.h"
#include "emulator/control/DeviceControl.h"
#include "platform/shell/PackageDescription.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::emu {

// `@build/` sources resolve in $KV_BUILD_DIR, else in the build tree the console was built in.
inline constexpr const char* buildTreeVariable = "KV_BUILD_DIR";
std::filesystem::path packageBuildTree();
// The suite's own description, `package/korvalo.pkg` of the source tree.
std::filesystem::path suitePackageDescription();

// The description read and checked; the reason names the file (and the line).
ControlResult<shell::PackageDescription> readPackageDescription(const std::filesystem::path& description);

// Copies the package's files and setup library into the device's staging folder, with the device
// form of the description, after checking that every source exists and every device path lies
// inside the device. The device folder's roots must be set.
ControlStatus stagePackage(
    const std::filesystem::path& description, const shell::PackageDescription& package);

enum class InstallerVerb { install, uninstall };
// Starts the device's installer; its process id.
ControlResult<std::uint32_t> startInstaller(
    DeviceControl& device, InstallerVerb verb, const std::u16string& packageName);
// Waits for the installer and turns its exit code into the outcome. With the manual clock the
// clock is advanced a second at a time, at most 30 s, for the setup hooks' own waits; an installer
// still running then (waiting for an answer on the screen) is reported with its process id.
ControlStatus finishInstaller(DeviceControl& device, std::uint32_t installerPid);

// Stage, start, finish.
ControlStatus installPackage(DeviceControl& device, const std::filesystem::path& description,
    const shell::PackageDescription& package);

} // namespace kv::emu
