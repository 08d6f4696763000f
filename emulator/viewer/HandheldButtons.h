#pragma once

// The hardware buttons the viewer draws on the handheld, by profile: every handheld has power,
// four application buttons and the navigation pad; generation 5 adds the two soft keys; the phone
// edition adds Talk and End.

#include "emulator/device/DeviceProfile.h"

#include <string>
#include <vector>

namespace kv::emu::viewer {

struct HandheldButton {
    std::string key; // a key name devctl and the harness take
    std::string label;
    std::string group; // where the page draws it: "top", "soft", "call", "app", "nav"
};

std::vector<HandheldButton> handheldButtons(const DeviceProfile& profile);

} // namespace kv::emu::viewer
