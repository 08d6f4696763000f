/*
 * Converts between UTF-16 and single-byte text. Both directions share one table for bytes 0x80 to
 * 0x9F, read by index when decoding and searched when encoding; other values pass through
 * unchanged.
 */
#include "platform/kernel/AnsiCodePage.h"

#include <array>

namespace kv::kernel {

namespace {

    // Bytes 0x80 to 0x9F; the rest of the code page is Latin-1, byte for character.
    constexpr std::array<char16_t, 32> upperControlRange = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
    };

    constexpr char defaultCharacter = '?';

    bool isHighSurrogate(char16_t unit)
    {
        return unit >= 0xD800 && unit <= 0xDBFF;
    }

    bool isLowSurrogate(char16_t unit)
    {
        return unit >= 0xDC00 && unit <= 0xDFFF;
    }

    char toAnsiByte(char16_t unit)
    {
        // U+0080 to U+009F are left to the search, as most of those bytes stand for other
        // characters. U+20AC is found at index 0 and gives 0x80, U+0081 gives itself, and U+0085
        // is not in the table and gives '?'.
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
            return static_cast<char>(unit);
        for (std::size_t i = 0; i < upperControlRange.size(); ++i)
            if (upperControlRange[i] == unit)
                return static_cast<char>(0x80 + i);
        return defaultCharacter;
    }

} // namespace

char16_t fromAnsiByte(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? upperControlRange[byte - 0x80] : char16_t { byte };
}

std::string toAnsiCodePage(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair yields one '?' for its two units. A lone surrogate falls through to toAnsiByte
        // and also becomes '?'.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            bytes += defaultCharacter;
            ++i;
            continue;
        }
        bytes += toAnsiByte(text[i]);
    }
    return bytes;
}

std::u16string fromAnsiCodePage(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    // The cast matters where char is signed: 0x80 would otherwise be negative.
    for (char byte : bytes)
        text += fromAnsiByte(static_cast<unsigned char>(byte));
    return text;
}

} // namespace kv::kernel
