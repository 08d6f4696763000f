#pragma once

// Typed access to one registry key (root plus path). Every read and write opens the key,
// creating it when missing, does its one operation and closes the key again, so a value
// written by one program is seen by the next read in any other.

#include "platform/kernel/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The root becomes HKEY_CURRENT_USER for all later operations.
    void UseCurrentUser();
    // The key path below the root, without a leading backslash.
    void SetPath(std::u16string_view path);

    // Each read is true only when the value exists with the expected type.
    bool ReadShort(std::u16string_view valueName, std::int16_t& value); // REG_DWORD, low 16 bits
    bool ReadDword(std::u16string_view valueName, std::uint32_t& value);
    bool ReadString(std::u16string_view valueName, std::u16string& value); // emptied on failure
    // The value's data of any type into the caller's buffer; `count` is in/out as the
    // registry's own query treats it (on a too-small buffer: false, count = size needed).
    bool ReadBinary(std::u16string_view valueName, std::uint8_t* buffer, std::uint32_t& count);

    bool WriteShort(std::u16string_view valueName, std::int16_t value); // sign-extended REG_DWORD
    bool WriteDword(std::u16string_view valueName, std::uint32_t value);
    bool WriteString(std::u16string_view valueName, std::u16string_view value); // with terminator

private:
    // Opens the key (creating it when missing) and sizes the scratch buffer to the key's
    // longest value. False leaves nothing held.
    bool OpenOrCreate();
    // Releases the handle and the buffer; every operation ends here on every path.
    void Close();
    // Queries a value into the scratch buffer, growing it when the value grew since the key
    // was opened. On success `size` is the byte count in the buffer.
    kernel::RegResult QueryIntoBuffer(
        std::u16string_view valueName, std::uint32_t& type, std::uint32_t& size);
    bool WriteValue(
        std::u16string_view valueName, std::uint32_t type, const std::uint8_t* data, std::size_t size);

    bool currentUser_ = false;
    std::u16string path_;
    std::uint32_t bufferSize_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    kernel::RegistryHandle handle_;
};

} // namespace kv
