#pragma once

// Shortcut files (.lnk) as the handheld's shell writes them: one line of ANSI text, the length of
// the target text in decimal, '#', then the target: the program's device path, in double quotes
// when it holds a blank, and its arguments after it.
//   26#"\Windows\clock.exe" alarm

#include <optional>
#include <string>
#include <string_view>

namespace kv::shell {

struct ShortcutTarget {
    std::u16string program;
    std::u16string arguments;
};

// The file content for a target text.
std::string shortcutText(std::u16string_view target);
// The target text of a file's content; nullopt when it is not a shortcut (no count, no '#', or a
// count longer than the text). Text past the count (a line end, say) is not part of the target.
std::optional<std::u16string> parseShortcutText(std::string_view content);
// Splits a target text into the program path and its arguments.
ShortcutTarget splitShortcutTarget(std::u16string_view target);
// The target text for a program and its arguments: the path in double quotes when it holds a
// blank, then a blank and the arguments when there are any.
std::u16string joinShortcutTarget(const ShortcutTarget& target);

// Writes the shortcut file at a device path, replacing a file that is there (not a read-only one
// or a folder), through an exclusive temporary file in the resolved folder, so a link at the path
// is never followed; false when it cannot.
bool writeShortcut(std::u16string_view shortcutPath, std::u16string_view target);
// The target text of the shortcut file at a device path.
std::optional<std::u16string> readShortcut(std::u16string_view shortcutPath);

} // namespace kv::shell
