/*
 * Turns payload fields into little-endian bytes and back with bounds checks. Strings are a 32-bit
 * length followed by their contents. Reads all begin with take, which advances the offset and
 * refuses once a failure is set, so an error stops the rest of the decoding.
 */
#include "platform/ipc/WireCodec.h"

namespace kv::ipc {

void WireWriter::putLittleEndian(std::uint64_t value, std::size_t size)
{
    const std::size_t at = bytes_.size();
    bytes_.resize(at + size);
    // Lowest byte first: 0x1234 in two bytes becomes 34 12.
    for (std::size_t i = 0; i < size; ++i)
        bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WireWriter::put(const std::string& value)
{
    put(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void WireWriter::put(const std::u16string& value)
{
    // The length counts UTF-16 units, not bytes: u"AB" is written as 2, then 41 00 42 00.
    put(static_cast<std::uint32_t>(value.size()));
    std::size_t at = bytes_.size();
    bytes_.resize(at + 2 * value.size());
    for (char16_t unit : value) {
        bytes_[at++] = static_cast<std::uint8_t>(unit);
        bytes_[at++] = static_cast<std::uint8_t>(unit >> 8);
    }
}

bool WireReader::fail(const char* reason)
{
    // The first reason is kept, since later failures only follow from it.
    if (failure_.empty())
        failure_ = reason;
    return false;
}

bool WireReader::take(std::size_t size, std::uint64_t& value)
{
    if (!failure_.empty())
        return false;
    if (remaining() < size)
        return fail("payload too short");
    value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += size;
    return true;
}

bool WireReader::get(std::uint8_t& value)
{
    return takeInteger(value);
}

bool WireReader::get(bool& value)
{
    std::uint64_t raw = 0;
    if (!take(1, raw))
        return false;
    // Only 0 and 1 are accepted, so each boolean has a single encoding.
    if (raw > 1)
        return fail("bad boolean");
    value = raw == 1;
    return true;
}

bool WireReader::get(std::uint16_t& value)
{
    return takeInteger(value);
}

bool WireReader::get(std::uint32_t& value)
{
    return takeInteger(value);
}

bool WireReader::get(std::uint64_t& value)
{
    return take(8, value);
}

bool WireReader::get(std::int32_t& value)
{
    return takeInteger(value);
}

bool WireReader::get(std::int64_t& value)
{
    return takeInteger(value);
}

bool WireReader::get(std::string& value)
{
    std::uint32_t length = 0;
    if (!get(length))
        return false;
    // Checked before assign, so a false length can neither read past the payload nor cause a large
    // allocation.
    if (length > maxWireItems || length > remaining())
        return fail("string longer than payload");
    value.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length;
    return true;
}

bool WireReader::get(std::u16string& value)
{
    std::uint32_t length = 0;
    if (!get(length))
        return false;
    // Widened before doubling, so a huge length cannot wrap round in 32 bits and pass where
    // std::size_t is 64 bits.
    if (length > maxWireItems || std::size_t(length) * 2 > remaining())
        return fail("string longer than payload");
    value.resize(length);
    for (char16_t& unit : value) {
        unit = static_cast<char16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
    }
    return true;
}

} // namespace kv::ipc
