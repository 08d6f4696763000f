// devd: runs one emulated handheld from a device folder, or creates a fresh device folder.

#include "emulator/control/DeviceControl.h"
#include "emulator/control/DeviceLauncher.h"
#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceFolderLock.h"
#include "emulator/devd/LeftoverPrograms.h"
#include "emulator/device/DeviceFolder.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/ipc/UniqueFd.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// A devd that is stopping releases its folder within moments; a running one never does.
constexpr std::chrono::milliseconds lockPatience { 2000 };

int usage()
{
    std::fprintf(stderr,
        "usage: devd --device DIR [--clock manual|real] [--settle-timeout MS] [--ready-fd FD]\n"
        "       devd --create DIR --profile NAME\n");
    // Status 2 tells a bad command line apart from the 1 that fail returns for a device that could
    // not be created or served.
    return 2;
}

int fail(const std::string& reason)
{
    std::fprintf(stderr, "devd: %s\n", reason.c_str());
    return 1;
}

// Takes an inherited descriptor, kept from the device programs devd starts.
bool adoptDescriptor(const char* text, kv::ipc::UniqueFd& owner)
{
    int fd = -1;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, fd);
    // The whole text must be a number: "7x" leaves parsed.ptr before the end and is refused. So
    // are 0 to 2, the standard streams. fcntl fails on a descriptor that is not open, so owner
    // takes over only an open one.
    if (parsed.ec != std::errc {} || parsed.ptr != end || fd <= STDERR_FILENO
        || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return false;
    owner.reset(fd);
    return true;
}

// Tells whoever started devd that it serves the folder now; closing the pipe says it never will.
void announceReady(kv::ipc::UniqueFd readyPipe)
{
    // Without --ready-fd the pipe is empty and there is nobody to tell.
    if (!readyPipe)
        return;
    const std::string_view line = kv::emu::devdReadyLine;
    [[maybe_unused]] const ssize_t written = ::write(readyPipe.get(), line.data(), line.size());
}

} // namespace

int main(int argc, char** argv)
{
    kv::devd::DaemonOptions options;
    std::string create;
    std::string profile = "vga";
    kv::ipc::UniqueFd readyPipe;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // This option takes no value, so it is handled before the lookup below, which would
        // swallow the argument after it.
        if (argument == "--no-shell") {
            options.launchPrograms = false;
            continue;
        }
        // An option at the end of the line has no value, so even a known one leads to the usage
        // text.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return usage();
        ++i;
        // A value that fails its check falls through to the last else, so "--clock fast" and
        // "--settle-timeout 0" both print the usage. When an option is repeated, the later value
        // replaces the earlier one.
        if (argument == "--device")
            options.deviceDir = value;
        else if (argument == "--create")
            create = value;
        else if (argument == "--profile")
            profile = value;
        else if (argument == "--clock" && std::strcmp(value, "manual") == 0)
            options.clockMode = kv::devd::ClockMode::manual;
        else if (argument == "--clock" && std::strcmp(value, "real") == 0)
            options.clockMode = kv::devd::ClockMode::real;
        else if (argument == "--settle-timeout" && std::atoi(value) > 0)
            options.settleTimeout = std::chrono::milliseconds(std::atoi(value));
        else if (argument == "--ready-fd" && adoptDescriptor(value, readyPipe))
            continue;
        else
            return usage();
    }
    // Creating takes precedence over --device: the folder is made and devd exits without serving
    // it.
    if (!create.empty()) {
        const auto created = kv::emu::createDeviceFolder(create, profile);
        if (!created)
            return fail(created.error());
        return 0;
    }
    if (options.deviceDir.empty())
        return usage();
    // The profile is read here just to refuse an unusable folder early, before any wait for the
    // lock and before any program is ended.
    if (const auto deviceProfile = kv::emu::readDeviceProfile(options.deviceDir); !deviceProfile)
        return fail(deviceProfile.error());
    std::string failure;
    // The lock lives until main returns, so it covers both the ending of leftover programs and the
    // daemon's whole run.
    const auto lock = kv::devd::DeviceFolderLock::acquire(options.deviceDir, lockPatience, failure);
    if (!lock)
        return fail(failure);
    // Must come after the lock: until it is held, programs using this folder's socket could belong
    // to a devd that is still running.
    if (const std::size_t ended
        = kv::devd::endLeftoverPrograms(kv::emu::devicePaths::deviceSocket(options.deviceDir)))
        std::fprintf(
            stderr, "devd: ended %zu program(s) left over from an earlier devd of this folder\n", ended);
    auto daemon = kv::devd::DeviceDaemon::open(options, failure);
    if (!daemon)
        return fail(failure);
    // Announced only once the daemon is open. On the failing returns above, readyPipe goes out of
    // scope without the line having been written.
    announceReady(std::move(readyPipe));
    daemon->run();
    return 0;
}
