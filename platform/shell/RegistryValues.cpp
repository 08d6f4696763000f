/*
 * Converts between raw registry bytes, lowest byte first, and numbers or strings. The typed
 * readers share readValue, which only opens existing keys, and then judge the type it reports; the
 * typed writers share writeValue, which creates the key first. No handle is kept between calls.
 */
#include "platform/shell/RegistryValues.h"

namespace kv::shell {

namespace {

    // Queries twice: without a buffer to learn the size, then into a buffer of that size. `type`
    // is meaningful only when a value is returned, so callers test the result first.
    std::optional<std::vector<std::uint8_t>> readValue(
        kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name, std::uint32_t& type)
    {
        kernel::RegistryHandle handle;
        if (kernel::regOpenKey(root, key, handle) != kernel::regSuccess)
            return std::nullopt;
        std::uint32_t size = 0;
        if (kernel::regQueryValue(handle, name, &type, nullptr, &size) != kernel::regSuccess)
            return std::nullopt;
        std::vector<std::uint8_t> data(size);
        if (kernel::regQueryValue(handle, name, &type, data.data(), &size) != kernel::regSuccess)
            return std::nullopt;
        // The second query wrote its own count into `size`, and the vector's length follows that.
        data.resize(size);
        return data;
    }

    kernel::RegResult writeValue(kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name,
        std::uint32_t type, std::span<const std::uint8_t> data)
    {
        kernel::RegistryHandle handle;
        if (const auto created = kernel::regCreateKey(root, key, handle); created != kernel::regSuccess)
            return created;
        return kernel::regSetValue(handle, name, type, data);
    }

} // namespace

std::optional<std::uint32_t> readRegistryDword(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name)
{
    std::uint32_t type = 0;
    const auto data = readValue(root, key, name, type);
    if (!data || type != kernel::regDword || data->size() != 4)
        return std::nullopt;
    const auto& d = *data;
    // The bytes 78 56 34 12 give 0x12345678. The size check above makes all four indexes valid.
    // The top byte is widened to unsigned before its shift because 0x80 or more shifted by 24
    // would not fit an int.
    return d[0] | (d[1] << 8) | (d[2] << 16) | (std::uint32_t { d[3] } << 24);
}

std::optional<std::u16string> readRegistryString(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name)
{
    std::uint32_t type = 0;
    const auto data = readValue(root, key, name, type);
    if (!data || (type != kernel::regSz && type != kernel::regExpandSz))
        return std::nullopt;
    std::u16string text;
    // Takes whole pairs only, so an odd last byte is ignored and an empty value gives an empty
    // string. The bytes 41 00 42 00 00 00 give "AB"; without a terminator the text runs to the end
    // of the data.
    for (std::size_t i = 0; i + 1 < data->size(); i += 2) {
        const auto unit = static_cast<char16_t>((*data)[i] | ((*data)[i + 1] << 8));
        if (unit == u'\0')
            break;
        text.push_back(unit);
    }
    return text;
}

kernel::RegResult writeRegistryDword(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name, std::uint32_t value)
{
    const std::uint8_t bytes[4] = { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    return writeValue(root, key, name, kernel::regDword, bytes);
}

kernel::RegResult writeRegistryString(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name, std::u16string_view value)
{
    std::vector<std::uint8_t> bytes;
    // One unit more than the text, for the terminator: "AB" takes (2 + 1) * 2 = 6 bytes.
    bytes.reserve((value.size() + 1) * 2);
    for (char16_t unit : value) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return writeValue(root, key, name, kernel::regSz, bytes);
}

std::vector<std::u16string> registrySubKeys(kernel::RegistryRoot root, std::u16string_view key)
{
    std::vector<std::u16string> names;
    kernel::RegistryHandle handle;
    if (kernel::regOpenKey(root, key, handle) != kernel::regSuccess)
        return names;
    std::u16string name;
    // The first result other than success ends the list, and the names gathered so far are
    // returned.
    for (std::uint32_t index = 0; kernel::regEnumKey(handle, index, name) == kernel::regSuccess; ++index)
        names.push_back(name);
    return names;
}

} // namespace kv::shell
