#pragma once

// What installing a package puts on the device, as the package installer reads it: one line per
// entry, `#` starting a comment line.
//
//   package Korvalo
//   folder \Program Files\Korvalo
//   file config.bin -> \Program Files\Korvalo\config.bin
//   shortcut \Program Files\Korvalo\Korvalo.exe -> \Windows\Start Menu\Programs\Korvalo.lnk
//   setup @build/tests/scenarios/programs/libinstall_probe_setup.so
//
// `package NAME` once (letters, digits, blank, '-', '_'); `folder PATH` for each folder the package
// makes, in the order to make them, the first being the install folder its setup library is told;
// `file SOURCE -> PATH` for each file; `shortcut PROGRAM -> PATH.lnk` for each shortcut the package
// makes to a program's device path; at most one `setup SOURCE`, the library whose hooks run
// around the copy. Sources are host files on the host side (relative to the description's folder,
// or to the build tree after `@build/`) and names inside the staged package on the device.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::shell {

struct PackageFile {
    std::string source;
    std::u16string devicePath;
};

struct PackageShortcut {
    std::u16string program; // a device path
    std::u16string devicePath; // of the .lnk file
};

struct PackageDescription {
    std::u16string name;
    std::vector<std::u16string> folders;
    std::vector<PackageFile> files;
    std::vector<PackageShortcut> shortcuts;
    std::optional<std::string> setupLibrary;

    const std::u16string& installFolder() const { return folders.front(); }
};

struct PackageParse {
    std::optional<PackageDescription> package;
    std::string error; // "line N: REASON", or what the whole description lacks
};

// Checks the form only: device paths must be absolute and each named once; whether they resolve
// inside the device is the installer's to check.
PackageParse parsePackageDescription(std::string_view text);
std::string packageDescriptionText(const PackageDescription& package);

} // namespace kv::shell
