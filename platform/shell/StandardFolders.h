#pragma once

// The shell's standard folders, asked for by the handheld's folder numbers.

#include <cstdint>
#include <optional>
#include <string>

namespace kv::shell {

inline constexpr int folderPersonal = 5; // \My Documents
inline constexpr int folderStartUp = 7; // \Windows\StartUp
inline constexpr int folderWindows = 36; // \Windows
inline constexpr int folderProgramFiles = 38; // \Program Files

// The folder's device path, without a final backslash; with `create`, a missing folder is made
// first (its parents included). nullopt for a number the shell does not know, or when the folder
// is missing (and could not be made).
std::optional<std::u16string> standardFolderPath(int folder, bool create);

} // namespace kv::shell
