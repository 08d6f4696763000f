#pragma once

// Copies for push and pull: the bytes go to an exclusive temporary file inside the already-opened
// target folder and are renamed into place once written and synced, so a planted link cannot send
// them elsewhere, an interrupted copy never leaves a truncated file under the real name, and every
// storage error is reported.

#include "emulator/control/ControlResult.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::emu::devctl {

// Copies the regular file `source` (not followed when it is a link) to `name` inside the folder
// `resolvedFolder`, replacing a file of that name, with the source's permission bits. The number
// of bytes copied, or the reason it failed; on failure the target is as it was.
ControlResult<std::uint64_t> copyFileInto(const std::filesystem::path& source,
    const std::filesystem::path& resolvedFolder, const std::string& name);

} // namespace kv::emu::devctl
