#include "common/RegistryKey.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace kv {

namespace {

    // Registry data reads as little-endian, whatever the host; a value shorter than the read
    // width reads as if zero-filled.
    std::uint32_t littleEndianPrefix(const std::uint8_t* data, std::uint32_t size, std::uint32_t width)
    {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < std::min(size, width); ++i)
            value |= std::uint32_t { data[i] } << (8 * i);
        return value;
    }

    // A value that another program keeps enlarging between sizing and reading fails the read after
    // this many attempts, like any other registry failure.
    constexpr int maxQueryAttempts = 4;

} // namespace

void RegistryKey::UseCurrentUser()
{
    currentUser_ = true;
}

void RegistryKey::SetPath(std::u16string_view path)
{
    path_ = path;
}

bool RegistryKey::OpenOrCreate()
{
    using namespace kernel;
    const RegistryRoot root = currentUser_ ? RegistryRoot::currentUser : RegistryRoot::localMachine;
    // The handheld's open takes options 0 and access 0, its create KEY_ALL_ACCESS: access
    // rights are not modelled by the platform layer, so neither is passed.
    if (regOpenKey(root, path_, handle_) != regSuccess && regCreateKey(root, path_, handle_) != regSuccess)
        return false;
    RegistryKeyInfo info;
    if (regQueryInfoKey(handle_, info) != regSuccess) {
        Close();
        return false;
    }
    if (info.maxValueDataBytes > 0) {
        buffer_ = std::make_unique<std::uint8_t[]>(info.maxValueDataBytes); // zero-filled
        bufferSize_ = info.maxValueDataBytes;
    } else {
        buffer_.reset();
        bufferSize_ = 0;
    }
    return true;
}

void RegistryKey::Close()
{
    handle_.close();
    buffer_.reset();
    bufferSize_ = 0;
}

kernel::RegResult RegistryKey::QueryIntoBuffer(
    std::u16string_view valueName, std::uint32_t& type, std::uint32_t& size)
{
    using namespace kernel;
    // Without a buffer the query only reports the size; a value that has data then needs one.
    for (int attempt = 0; attempt < maxQueryAttempts; ++attempt) {
        size = bufferSize_;
        const RegResult result = regQueryValue(handle_, valueName, &type, buffer_.get(), &size);
        const bool needsBuffer = result == regSuccess && !buffer_ && size > 0;
        if (result != regMoreData && !needsBuffer)
            return result;
        buffer_ = std::make_unique<std::uint8_t[]>(size);
        bufferSize_ = size;
    }
    return regMoreData;
}

bool RegistryKey::ReadShort(std::u16string_view valueName, std::int16_t& value)
{
    std::uint32_t dword = 0;
    if (!ReadDword(valueName, dword))
        return false;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(dword & 0xFFFF));
    return true;
}

bool RegistryKey::ReadDword(std::u16string_view valueName, std::uint32_t& value)
{
    if (!OpenOrCreate())
        return false;
    std::uint32_t type = kernel::regNone;
    std::uint32_t size = 0;
    const bool found
        = QueryIntoBuffer(valueName, type, size) == kernel::regSuccess && type == kernel::regDword;
    if (found)
        value = littleEndianPrefix(buffer_.get(), size, 4);
    Close();
    return found;
}

bool RegistryKey::ReadString(std::u16string_view valueName, std::u16string& value)
{
    value.clear();
    if (!OpenOrCreate())
        return false;
    std::uint32_t type = kernel::regNone;
    std::uint32_t size = 0;
    const bool found = QueryIntoBuffer(valueName, type, size) == kernel::regSuccess && type == kernel::regSz;
    if (found) {
        // Stored text need not end in a terminator or hold an even byte count: read only whole
        // code units inside the data, up to the first terminator.
        for (std::uint32_t offset = 0; offset + 1 < size; offset += 2) {
            const auto unit = static_cast<char16_t>(buffer_[offset] | (buffer_[offset + 1] << 8));
            if (unit == u'\0')
                break;
            value.push_back(unit);
        }
    }
    Close();
    return found;
}

bool RegistryKey::ReadBinary(std::u16string_view valueName, std::uint8_t* buffer, std::uint32_t& count)
{
    if (!OpenOrCreate())
        return false;
    const bool read
        = kernel::regQueryValue(handle_, valueName, nullptr, buffer, &count) == kernel::regSuccess;
    Close();
    return read;
}

bool RegistryKey::WriteValue(
    std::u16string_view valueName, std::uint32_t type, const std::uint8_t* data, std::size_t size)
{
    if (!OpenOrCreate())
        return false;
    const bool written = kernel::regSetValue(handle_, valueName, type, { data, size }) == kernel::regSuccess;
    Close();
    return written;
}

bool RegistryKey::WriteShort(std::u16string_view valueName, std::int16_t value)
{
    return WriteDword(valueName, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

bool RegistryKey::WriteDword(std::u16string_view valueName, std::uint32_t value)
{
    const std::array<std::uint8_t, 4> bytes { static_cast<std::uint8_t>(value),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 24) };
    return WriteValue(valueName, kernel::regDword, bytes.data(), bytes.size());
}

bool RegistryKey::WriteString(std::u16string_view valueName, std::u16string_view value)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve((value.size() + 1) * 2);
    for (const char16_t unit : value) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return WriteValue(valueName, kernel::regSz, bytes.data(), bytes.size());
}

} // namespace kv
