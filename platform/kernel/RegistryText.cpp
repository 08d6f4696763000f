/*
 * Translates registry paths, types and data between their binary form and UTF-8 text, and reads a
 * subtree into records. Parsing and formatting search the same tables of root and type names, so
 * both directions agree. The data functions choose a conversion by type and fall back to hex
 * digits. The dump walks the keys through the registry's enumeration calls and keeps data as raw
 * bytes.
 */
#include "platform/kernel/RegistryText.h"

#include "platform/kernel/RegistryNames.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

namespace kv::kernel {

namespace {

    struct RootName {
        RegistryRoot root;
        std::string_view shortName;
        std::string_view longName;
    };

    // A root without a row here cannot be parsed, and its formatted path would lack the root name.
    constexpr RootName rootNames[] = {
        { RegistryRoot::localMachine, "HKLM", "HKEY_LOCAL_MACHINE" },
        { RegistryRoot::currentUser, "HKCU", "HKEY_CURRENT_USER" },
        { RegistryRoot::classesRoot, "HKCR", "HKEY_CLASSES_ROOT" },
    };

    struct TypeName {
        std::uint32_t type;
        std::string_view name;
    };

    constexpr TypeName typeNames[] = {
        { regNone, "REG_NONE" },
        { regSz, "REG_SZ" },
        { regExpandSz, "REG_EXPAND_SZ" },
        { regBinary, "REG_BINARY" },
        { regDword, "REG_DWORD" },
        { regMultiSz, "REG_MULTI_SZ" },
    };

    bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
    {
        // The sizes are compared first because std::equal reads as many characters from `b` as `a`
        // has. The casts matter because tolower() is undefined for negative char values other than
        // EOF.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    std::u16string decodeUtf16Le(std::span<const std::uint8_t> data)
    {
        std::u16string text;
        // Units are assembled low byte first, whatever the host's byte order. An odd last byte is
        // dropped: 41 00 42 gives just "A".
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        return text;
    }

    void appendUtf16Le(std::vector<std::uint8_t>& out, std::u16string_view text)
    {
        for (const char16_t unit : text) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        // The terminator is part of the encoded string, so even an empty text yields two bytes.
        out.push_back(0);
        out.push_back(0);
    }

    std::string hexDigits(std::span<const std::uint8_t> data)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        for (const std::uint8_t byte : data) {
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 0xF]);
        }
        return text;
    }

    std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text)
    {
        std::vector<std::uint8_t> bytes;
        // Holds the high digit of a byte until its low digit arrives; -1 means none is waiting.
        // Spaces do not reset it, so "0a ff" and "0 aff" both give 0A FF.
        int pending = -1;
        for (const char character : text) {
            if (character == ' ')
                continue;
            const int digit = std::isdigit(static_cast<unsigned char>(character)) ? character - '0'
                : (character >= 'a' && character <= 'f')                          ? character - 'a' + 10
                : (character >= 'A' && character <= 'F')                          ? character - 'A' + 10
                                                                                  : -1;
            if (digit < 0)
                return std::nullopt;
            if (pending < 0) {
                pending = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
                pending = -1;
            }
        }
        // A digit left over means an odd count, which makes no whole number of bytes. Empty text
        // passes and gives no bytes.
        if (pending >= 0)
            return std::nullopt;
        return bytes;
    }

    std::optional<std::uint32_t> parseDword(std::string_view text)
    {
        int base = 10;
        // A bare "0x" is too short for the prefix and is parsed as decimal, where the leftover "x"
        // gets it refused.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        // The whole text must be consumed, so "12ab" fails. from_chars accepts no sign for an
        // unsigned value and reports 4294967296 as out of range.
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // Reads one value's data whatever its size, growing the buffer if it grew meanwhile.
    RegResult readEnumeratedValue(const RegistryHandle& key, std::uint32_t index, RegistryValueRecord& record)
    {
        std::u16string name;
        std::uint32_t size = 0;
        // This first call asks for the size alone; the loop then allocates and reads. A value may
        // grow between the two calls, so regMoreData leads to another round with the updated size,
        // at most eight reads in all.
        RegResult result = regEnumValue(key, index, name, nullptr, nullptr, &size);
        for (int attempt = 0; result == regSuccess || (result == regMoreData && attempt < 8); ++attempt) {
            // At least one byte is allocated so that data() points to a real buffer even for an
            // empty value; the resize after success brings the record back to the true size.
            record.data.assign(std::max<std::uint32_t>(size, 1), 0);
            size = static_cast<std::uint32_t>(record.data.size());
            result = regEnumValue(key, index, name, &record.type, record.data.data(), &size);
            if (result == regSuccess) {
                record.data.resize(size);
                record.name = toUtf8(name);
                return regSuccess;
            }
        }
        return result;
    }

} // namespace

std::optional<RegistryKeyPath> parseRegistryKeyPath(std::string_view text)
{
    const std::size_t separator = text.find('\\');
    const std::string_view rootText = text.substr(0, separator);
    const auto found
        = std::find_if(std::begin(rootNames), std::end(rootNames), [rootText](const RootName& name) {
              return equalsIgnoringAsciiCase(rootText, name.shortName)
                  || equalsIgnoringAsciiCase(rootText, name.longName);
          });
    if (found == std::end(rootNames))
        return std::nullopt;
    RegistryKeyPath key { found->root, {} };
    if (separator != std::string_view::npos) {
        key.subKey = toUtf16(text.substr(separator + 1));
        // The empty subkey needs its own test because splitRegistryPath() accepts an empty path.
        // Thus "HKLM" names the root, but "HKLM\" is refused.
        if (key.subKey.empty() || !splitRegistryPath(key.subKey))
            return std::nullopt;
    }
    return key;
}

std::string formatRegistryKeyPath(const RegistryKeyPath& key)
{
    std::string text;
    for (const RootName& name : rootNames) {
        if (name.root == key.root)
            text = name.shortName;
    }
    if (!key.subKey.empty())
        text += '\\' + toUtf8(key.subKey);
    return text;
}

std::string registryTypeName(std::uint32_t type)
{
    for (const TypeName& entry : typeNames) {
        if (entry.type == type)
            return std::string(entry.name);
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "REG_0x%x", static_cast<unsigned>(type));
    return buffer;
}

std::optional<std::uint32_t> parseRegistryTypeName(std::string_view name)
{
    for (const TypeName& entry : typeNames) {
        if (equalsIgnoringAsciiCase(name, entry.name))
            return entry.type;
    }
    return std::nullopt;
}

std::string formatRegistryData(std::uint32_t type, std::span<const std::uint8_t> data)
{
    switch (type) {
    case regSz:
    case regExpandSz: {
        const std::u16string text = decodeUtf16Le(data);
        // Without a terminator find() returns npos, and substr() then takes the whole text.
        return toUtf8(std::u16string_view(text).substr(0, text.find(u'\0')));
    }
    case regMultiSz: {
        const std::u16string text = decodeUtf16Le(data);
        std::string lines;
        std::size_t start = 0;
        // An empty string ends the list, so "A", NUL, "B", NUL, NUL gives two lines. If the last
        // terminator is absent, `end` is capped at the size and `start` passes it, which ends the
        // loop.
        while (start < text.size() && text[start] != u'\0') {
            const std::size_t end = std::min(text.find(u'\0', start), text.size());
            if (!lines.empty())
                lines += '\n';
            lines += toUtf8(std::u16string_view(text).substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    case regDword:
        // The top byte is widened to unsigned before its shift, which makes the whole sum
        // unsigned: 00 00 00 80 prints as 2147483648, not as a negative number.
        if (data.size() == 4)
            return std::to_string(
                data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t { data[3] } << 24));
        return hexDigits(data);
    default:
        return hexDigits(data);
    }
}

std::optional<std::vector<std::uint8_t>> encodeRegistryData(std::uint32_t type, std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    switch (type) {
    case regSz:
    case regExpandSz:
        appendUtf16Le(bytes, toUtf16(text));
        return bytes;
    case regMultiSz: {
        std::size_t start = 0;
        // A single final newline is accepted, since `start` then equals the size: "a\nb\n" encodes
        // like "a\nb". Empty text skips the loop and leaves just the closing zero unit.
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (end == start) // an empty string would end the list early
                return std::nullopt;
            appendUtf16Le(bytes, toUtf16(text.substr(start, end - start)));
            start = end + 1;
        }
        // Each string already carries its own terminator; this extra zero unit ends the list.
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    }
    case regDword: {
        const auto value = parseDword(text);
        if (!value)
            return std::nullopt;
        // Stores the low byte first, matching formatRegistryData(): 258 becomes 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(*value >> shift));
        return bytes;
    }
    default:
        return parseHex(text);
    }
}

RegResult dumpRegistryTree(const RegistryKeyPath& key, std::vector<RegistryKeyRecord>& records)
{
    records.clear();
    // Depth-first with an explicit stack: key depth is not bounded by anything but the store.
    std::vector<std::u16string> pending { key.subKey };
    bool first = true;
    while (!pending.empty()) {
        std::u16string subKey = std::move(pending.back());
        pending.pop_back();
        RegistryHandle handle;
        const RegResult opened = regOpenKey(key.root, subKey, handle);
        // Only the starting key's failure to open reaches the caller; `first` is cleared once that
        // key is open.
        if (opened != regSuccess) {
            if (first)
                return opened;
            continue; // deleted while we walked: a dump shows what exists at the end
        }
        first = false;
        RegistryKeyRecord record { formatRegistryKeyPath({ key.root, subKey }), {} };
        for (std::uint32_t index = 0;; ++index) {
            RegistryValueRecord value;
            const RegResult result = readEnumeratedValue(handle, index, value);
            if (result == regNoMoreItems)
                break;
            // An enumeration error ends the dump with the keys finished so far still in `records`,
            // so the caller must check the result before using them.
            if (result != regSuccess)
                return result;
            record.values.push_back(std::move(value));
        }
        std::vector<std::u16string> children;
        for (std::uint32_t index = 0;; ++index) {
            std::u16string name;
            const RegResult result = regEnumKey(handle, index, name);
            if (result == regNoMoreItems)
                break;
            if (result != regSuccess)
                return result;
            // A child of the root gets no leading backslash, which splitRegistryPath() would
            // refuse as an empty component.
            children.push_back(subKey.empty() ? name : subKey + u'\\' + name);
        }
        // Children go on in reverse because the stack is popped from its back. With children A and
        // B, A is taken first, and everything below A comes before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
        records.push_back(std::move(record));
    }
    return regSuccess;
}

} // namespace kv::kernel
