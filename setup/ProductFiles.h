#pragma once

// The product's own files and settings as the setup hooks manage them: the default settings of a
// fresh installation, the initial password file, the inactivity monitor started, and on a removal
// without kept settings, what the program wrote. The product folder is always the Program Files
// folder + "\Korvalo", whatever the installer says.

#include <optional>
#include <string>
#include <string_view>

namespace kv::setup {

// HKEY_LOCAL_MACHINE.
inline constexpr std::u16string_view settingsKey = u"Software\\Apps\\Korvalo";

std::optional<std::u16string> productFolder();

// When "CallFile" is missing (no settings kept from an earlier installation), writes the default
// sound files and the Bluetooth default; otherwise changes nothing.
void writeDefaultSettings();
// Copies the package's config.bin to the Windows folder unless a password file is there already.
void placeInitialPasswordFile();
// Shell-executes the inactivity monitor; a missing program starts nothing, silently.
void startIdleMonitor();

// The program's lists and saved options (".dat" files of the product folder), the password file
// and the settings key.
void deleteKeptSettings();
// Removes the product folder when it is empty, and cancels the main program's wake-up start.
void removeProductFolder();

} // namespace kv::setup
