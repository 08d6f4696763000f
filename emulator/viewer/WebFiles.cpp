/*
 * Resolves a requested name by scanning the built-in table in order; matching is exact and
 * case-sensitive.
 */
#include "emulator/viewer/WebFiles.h"

namespace kv::emu::viewer {

const WebFile* findWebFile(std::string_view name)
{
    if (name.empty())
        name = "index.html";
    for (const WebFile& file : webFiles())
        if (file.name == name)
            return &file;
    return nullptr;
}

} // namespace kv::emu::viewer
