// devd: runs one emulated handheld from a device folder, or creates a fresh device folder.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/device/DeviceFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: devd --device DIR [--clock manual|real] [--settle-timeout MS]\n"
        "       devd --create DIR --profile NAME\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    kv::devd::DaemonOptions options;
    std::string create;
    std::string profile = "vga";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return usage();
        ++i;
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
        else
            return usage();
    }
    if (!create.empty()) {
        const auto created = kv::emu::createDeviceFolder(create, profile);
        if (!created) {
            std::fprintf(stderr, "devd: %s\n", created.error().c_str());
            return 1;
        }
        return 0;
    }
    if (options.deviceDir.empty())
        return usage();
    std::string failure;
    auto daemon = kv::devd::DeviceDaemon::open(options, failure);
    if (!daemon) {
        std::fprintf(stderr, "devd: %s\n", failure.c_str());
        return 1;
    }
    daemon->run();
    return 0;
}
