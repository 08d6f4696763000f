#pragma once

// The factory state of a device folder: the object store's standard folders and the factory
// registry of the profile's platform generation. A new device is laid out in it; a hard reset
// returns a device to it, keeping what lives outside the object store (the storage card, the
// profile, the log).

#include "emulator/control/ControlResult.h"
#include "emulator/device/DeviceProfile.h"

#include <filesystem>

namespace kv::emu {

// Creates the object store's standard folders below an existing `root`.
ControlStatus layOutObjectStore(const std::filesystem::path& root);
// Writes the factory registry of the profile (its platform generation and locale) into a database
// file that does not exist yet.
ControlStatus writeFactoryRegistry(const std::filesystem::path& database, const DeviceProfile& profile);

// Empties the object store and lays it out again, deletes the contacts-and-messages database,
// and replaces the registry database (with its -wal and -shm files) by a factory one. Nothing may
// have the registry open meanwhile: devd ends every device process first. The storage card,
// device.json, run/ and log/ are not touched. When the new registry cannot be made, nothing has
// been changed.
ControlStatus resetToFactoryState(const std::filesystem::path& dir);

} // namespace kv::emu
