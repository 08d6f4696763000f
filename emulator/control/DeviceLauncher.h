#pragma once

// Starts devd for a device folder in the background and waits until it takes control
// connections, so that the caller can connect at once.

#include "emulator/control/ControlResult.h"
#include "emulator/control/DeviceControl.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kv::emu {

inline constexpr const char* devdOverrideVariable = "KV_DEVD";
// What devd writes to the descriptor given with --ready-fd once it serves its folder.
inline constexpr std::string_view devdReadyLine = "ready\n";

struct BootOptions {
    ClockMode clock = ClockMode::manual;
    // Empty: $KV_DEVD, else devd beside the running program in the build tree.
    std::filesystem::path devdExecutable;
    std::chrono::milliseconds startTimeout { 20000 };
    // Start the shell and the other programs the device lists for boot.
    bool withShell = true;
};

struct BootedDevice {
    pid_t devdPid = 0; // a child of the caller, detached into its own session
};

// Where devd is found when no path is given.
std::filesystem::path defaultDevdExecutable();

ControlResult<BootedDevice> bootDevice(const std::filesystem::path& dir, const BootOptions& options);
inline ControlResult<BootedDevice> bootDevice(const std::filesystem::path& dir, ClockMode clock)
{
    BootOptions options;
    options.clock = clock;
    return bootDevice(dir, options);
}

// True when something accepts connections on the device's control socket.
bool controlSocketAccepts(const std::filesystem::path& dir);

// The last lines of devd's standard error from its latest boot, for failure reasons.
std::string devdErrorTail(const std::filesystem::path& dir, std::size_t maxLines = 5);

} // namespace kv::emu
