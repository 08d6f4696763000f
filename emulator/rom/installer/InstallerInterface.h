#pragma once

// What the package installer (`\Windows\appinst.exe`) and the console that feeds it agree on: where
// a package is staged before it is installed, where the record of an installed package is kept for
// its removal, and what the installer's exit code says.
//
//   \Windows\AppMgr\Staged\NAME\   the package as the console placed it: package.txt (sources are
//                                  names in this folder), setup.dll, the payload files
//   \Windows\AppMgr\NAME\          the record of the installed package: package.txt, setup.dll

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::rom::installer {

inline constexpr std::u16string_view programPath = u"\\Windows\\appinst.exe";
inline constexpr std::u16string_view recordsFolder = u"\\Windows\\AppMgr";
inline constexpr std::u16string_view stagingFolder = u"\\Windows\\AppMgr\\Staged";
inline constexpr std::u16string_view descriptionName = u"package.txt";
inline constexpr std::u16string_view setupLibraryName = u"setup.dll";

inline std::u16string stagedPackageFolder(std::u16string_view packageName)
{
    return std::u16string(stagingFolder) + u"\\" + std::u16string(packageName);
}
inline std::u16string recordFolder(std::u16string_view packageName)
{
    return std::u16string(recordsFolder) + u"\\" + std::u16string(packageName);
}

// The command lines: "install NAME" (from the staged folder) and "uninstall NAME".
inline constexpr std::u16string_view installVerb = u"install";
inline constexpr std::u16string_view uninstallVerb = u"uninstall";

enum class Outcome : std::uint32_t {
    done = 0,
    badCommandLine = 1,
    badDescription = 2,
    setupNotLoaded = 3,
    cancelledBySetup = 4, // Install_Init or Uninstall_Init answered cancel
    placingFailed = 5, // a folder or file could not be made; what was placed is removed again
    undoneBySetup = 6, // Install_Exit asked for the package to be removed again
    notInstalled = 7,
};

inline std::string outcomeText(std::uint32_t exitCode)
{
    switch (static_cast<Outcome>(exitCode)) {
    case Outcome::done:
        return "done";
    case Outcome::badCommandLine:
        return "the installer was started without 'install NAME' or 'uninstall NAME'";
    case Outcome::badDescription:
        return "the staged package description is missing or malformed";
    case Outcome::setupNotLoaded:
        return "the setup library could not be loaded";
    case Outcome::cancelledBySetup:
        return "the setup library cancelled; nothing was changed";
    case Outcome::placingFailed:
        return "a folder or file could not be placed on the device; the package was not installed";
    case Outcome::undoneBySetup:
        return "the setup library's Install_Exit asked to undo the installation; it was removed again";
    case Outcome::notInstalled:
        return "no such package is installed";
    }
    return "the installer ended with code " + std::to_string(exitCode);
}

} // namespace kv::rom::installer
