/*
 * Holds the table of named keys and turns text into a key code. parseKey tries a name, then a
 * single letter or digit, then a number, and the first reading that fits wins.
 */
#include "emulator/control/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kv::emu {

const std::vector<KeyName>& keyNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KeyName> names = {
        { "power", 0xDF },
        { "talk", 0x72 },
        { "end", 0x73 },
        { "app1", 0xC1 },
        { "app2", 0xC2 },
        { "app3", 0xC3 },
        { "app4", 0xC4 },
        { "app5", 0xC5 },
        { "app6", 0xC6 },
        { "softleft", 0x70 },
        { "softright", 0x71 },
        { "back", 0x08 },
        { "windows", 0x5B },
        { "process", 0xE5 },
        { "flip", 0x80 },
        { "up", 0x26 },
        { "down", 0x28 },
        { "left", 0x25 },
        { "right", 0x27 },
        { "action", 0x0D },
    };
    return names;
}

std::optional<std::uint8_t> parseKey(std::string_view text)
{
    std::string lower(text);
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const KeyName& key : keyNames())
        if (lower == key.name)
            return key.code;
    // Comes before the numeric reading, so "5" is the digit key 0x35, while "05" is code 5.
    if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0])))
        return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(text[0])));
    unsigned value = 0;
    const bool hex = lower.starts_with("0x");
    const char* begin = lower.data() + (hex ? 2 : 0);
    const char* end = lower.data() + lower.size();
    const auto parsed = std::from_chars(begin, end, value, hex ? 16 : 10);
    // Refuses an empty number ("0x"), trailing text ("12z"), zero ("00") and anything above a byte
    // ("256").
    if (begin == end || parsed.ec != std::errc {} || parsed.ptr != end || value == 0 || value > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace kv::emu
