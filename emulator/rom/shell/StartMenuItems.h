#pragma once

// What the Start menu lists: the shortcuts (.lnk) and programs (.exe) of the Start menu's programs
// folder, by name ignoring case, each with the icon of the program it starts.

#include "platform/ui/Icon.h"

#include <string>
#include <vector>

namespace kv::rom {

struct StartMenuItem {
    std::u16string name; // the file's name without its extension
    std::u16string program;
    std::u16string arguments;
    ui::Icon icon; // the program's first icon; the null icon shows the generic one
    int genericIcon = 0; // the system icon for the program's kind of file
};

std::vector<StartMenuItem> readStartMenuItems(int iconSize);

} // namespace kv::rom
