#pragma once

// The handheld's ROM: the programs that come with it (the shell, the sync window, the Bluetooth
// tray on devices with the tray-driven stack), copied into `\Windows` when a device is
// created, with what the registry says about them: which start at boot, the input methods of the
// input panel and the Today screen's factory items.

#include "emulator/control/ControlResult.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/Registry.h"

#include <filesystem>
#include <string_view>

namespace kv::emu {

// The host folder holding the built ROM programs: $KV_ROM_DIR, else the build tree's.
inline constexpr const char* romFolderVariable = "KV_ROM_DIR";
std::filesystem::path romProgramFolder();

// Generation 4 handhelds carry the tray-driven Bluetooth stack; later ones the platform's own.
bool hasTrayBluetoothStack(const DeviceProfile& profile);

// Copies the ROM programs of the profile into `\Windows` below the object store's `root`.
ControlStatus installRomFiles(const std::filesystem::path& root, const DeviceProfile& profile);
// Lists them for boot and writes the input methods and the Today items, in the registry that
// is current for this process (the factory registry being written).
kernel::RegResult writeRomRegistry(const DeviceProfile& profile);

} // namespace kv::emu
