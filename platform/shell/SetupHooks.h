#pragma once

// The setup library's four exports, as the package installer calls them around the copy and the
// removal of a package, and what their results tell it.

#include <cstdint>

namespace kv::shell {

// parentWindow: the installer's window, the owner of any message box a hook shows.
using InstallInitHook = std::uint32_t(
    std::uint32_t parentWindow, bool firstCall, bool previouslyInstalled, const char16_t* installFolder);
using InstallExitHook = std::uint32_t(std::uint32_t parentWindow, const char16_t* installFolder,
    std::uint16_t failedFolders, std::uint16_t failedFiles, std::uint16_t failedRegistryKeys,
    std::uint16_t failedRegistryValues, std::uint16_t failedShortcuts);
using UninstallInitHook = std::uint32_t(std::uint32_t parentWindow, const char16_t* installFolder);
using UninstallExitHook = std::uint32_t(std::uint32_t parentWindow);

inline constexpr const char* installInitExport = "Install_Init";
inline constexpr const char* installExitExport = "Install_Exit";
inline constexpr const char* uninstallInitExport = "Uninstall_Init";
inline constexpr const char* uninstallExitExport = "Uninstall_Exit";

inline constexpr std::uint32_t installInitContinue = 0;
inline constexpr std::uint32_t installInitCancel = 1;
inline constexpr std::uint32_t installExitDone = 0;
inline constexpr std::uint32_t installExitUninstall = 1;
inline constexpr std::uint32_t uninstallInitContinue = 0;
inline constexpr std::uint32_t uninstallInitCancel = 1;
inline constexpr std::uint32_t uninstallExitDone = 0;

} // namespace kv::shell
