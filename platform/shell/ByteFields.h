#pragma once

// Little-endian fields of file formats read from outside bytes; the caller has checked the range.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv::shell {

inline std::uint64_t littleEndianAt(
    std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | bytes[offset + i];
    return value;
}

} // namespace kv::shell
