#pragma once

// One named section of a device program file, read without running the program. Our device
// programs are 64-bit little-endian ELF files; anything else has no sections to offer. The file is
// outside input: every offset, size and count in its headers is checked against the file before it
// is used, and a section is read only up to a limit the caller sets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kv::kernel {
class Stream;
}

namespace kv::shell {

// Fills `into` with the file's bytes from `offset`; false when the file has fewer.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The section's bytes; nullopt when the file is not such a program, lacks the section, holds it
// without contents, or it is larger than `maxBytes`.
std::optional<std::vector<std::uint8_t>> readProgramSection(
    const ReadAt& readAt, std::uint64_t fileSize, std::string_view name, std::size_t maxBytes);
std::optional<std::vector<std::uint8_t>> readProgramSection(
    kernel::Stream& file, std::string_view name, std::size_t maxBytes);

} // namespace kv::shell
