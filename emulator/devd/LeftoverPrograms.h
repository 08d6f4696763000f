#pragma once

// Device programs of an earlier devd of this folder that outlived it (it was killed before it could
// end them): a new boot ends them first, so that nothing unseen keeps writing the registry.

#include <cstddef>
#include <filesystem>

namespace kv::devd {

// Ends every process whose environment names `deviceSocket` as its device and waits briefly until
// they are gone. Returns how many it ended.
std::size_t endLeftoverPrograms(const std::filesystem::path& deviceSocket);

} // namespace kv::devd
