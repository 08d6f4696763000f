#pragma once

// Every byte of one open file into another, for the copies that write into an exclusive temporary
// file before renaming it into place.

#include <cstdint>
#include <optional>

namespace kv::kernel {

// Reads `from` to its end and writes it all to `to`, in large pieces. The number of bytes copied,
// or nullopt with errno set and `readFailed` telling whether the reading or the writing failed.
std::optional<std::uint64_t> copyDescriptor(int from, int to, bool& readFailed);

} // namespace kv::kernel
