#pragma once

// A program's icon read from its file, as the shell shows programs it lists: the named icon of
// the program's icon directory (IconDirectory.h), at the image size nearest the one asked for.

#include "platform/ui/Icon.h"

#include <string_view>

namespace kv::shell {

// The icon `name` (ignoring case; the program's first icon for an empty name) of the program file
// at a device path, for drawing at `pixelSize` pixels. The null icon when the file cannot be read,
// is not a program, carries no such icon, or any part of its icon directory or the chosen image is
// malformed: the caller then shows its generic icon.
ui::Icon loadProgramIcon(std::u16string_view programPath, std::u16string_view name, int pixelSize);

} // namespace kv::shell
