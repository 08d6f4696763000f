#pragma once

// The shell's "execute": open a file by device path. A program starts with the parameters as its
// command line; a shortcut (.lnk) starts its target with the shortcut's arguments, then the
// parameters. Nothing else has an association on this handheld.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::shell {

struct ShellExecuteInfo {
    std::u16string verb; // "open" or empty
    std::u16string file; // a device path
    std::u16string parameters;
    std::u16string directory; // the handheld has no current folder: ignored, as there
    std::int32_t show = 1; // programs are shown as they choose: ignored, as there
};

// The handheld's error for a file with no program to open it.
inline constexpr std::uint32_t errorNoAssociation = 1155;

struct ShellExecuteResult {
    std::uint32_t error = 0; // 0, errorFileNotFound (nothing started), errorNoAssociation, or the start's
    std::uint32_t processId = 0; // the started process, the handle the caller may keep
    explicit operator bool() const { return error == 0; }
};

ShellExecuteResult shellExecute(const ShellExecuteInfo& info);

// Whether a name ends in the extension (given with its dot), ignoring case; the extension alone is
// no such name.
bool hasExtension(std::u16string_view name, std::u16string_view extension);

} // namespace kv::shell
