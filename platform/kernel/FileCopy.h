#pragma once

// The handheld's file copy between device paths. The bytes go to an exclusive temporary file in the
// already-opened target folder and are renamed into place once written and synced, so a link
// planted at the target is never followed and a failed copy leaves the target as it was.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kv::kernel {

// errorSuccess, or: errorFileNotFound (source missing or not a file, target folder missing),
// errorFileExists (failIfExists and the target exists), errorAccessDenied (target read-only or a
// folder, folder not writable). The copy is an ordinary file with the source's permission bits and
// last-write time.
std::uint32_t copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);

// The same between host paths already resolved (a console placing files into a device folder): the
// source is not followed when it is a link; the target's folder must exist.
std::uint32_t copyHostFile(
    const std::filesystem::path& source, const std::filesystem::path& resolvedTarget, bool failIfExists);

} // namespace kv::kernel
