#pragma once

// Lays out a factory-fresh device folder: the object store with its standard folders,
// the storage card, the run and log folders, the default registry and the profile.

#include "emulator/control/ControlResult.h"

#include <filesystem>
#include <string_view>

namespace kv::emu {

// Refuses a folder that exists and is not empty, and an unknown profile name.
// On failure nothing it made is left behind.
ControlStatus createDeviceFolder(const std::filesystem::path& dir, std::string_view profile);

} // namespace kv::emu
