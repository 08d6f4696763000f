/*
 * Rewrites UTF-8 text so that control characters and malformed bytes show as escapes.
 * printableText takes one decoded sequence at a time off the front of its input and either copies
 * its bytes or writes an escape, so it moves on by at least one byte each round and ends for any
 * input. isControlCharacter is the test for which well-formed characters get escaped.
 */
#include "emulator/device/PrintableText.h"

#include <cstdint>
#include <optional>

namespace kv::emu {

namespace {

    constexpr char hexDigits[] = "0123456789abcdef";

    struct Decoded {
        char32_t codePoint;
        std::size_t length;
    };

    // One well-formed UTF-8 sequence at the start of `text` (shortest form, no surrogates).
    std::optional<Decoded> decodeOne(std::string_view text)
    {
        // The text must not be empty, as its first byte is read unconditionally.
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
        const std::uint8_t lead = byte(0);
        if (lead < 0x80)
            return Decoded { lead, 1 };
        std::size_t length = 0;
        char32_t codePoint = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() < length)
            return std::nullopt;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return std::nullopt;
            codePoint = (codePoint << 6) | (byte(i) & 0x3F);
        }
        // Without the minimum, C0 AF would pass as a second spelling of the slash, 0x2F; a
        // two-byte form has to stand for at least 0x80.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        return Decoded { codePoint, length };
    }

    void appendHexByte(std::string& out, const char* prefix, std::uint32_t value)
    {
        out += prefix;
        out += hexDigits[(value >> 4) & 0xF];
        out += hexDigits[value & 0xF];
    }

} // namespace

bool isControlCharacter(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::string printableText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto decoded = decodeOne(utf8);
        if (!decoded) {
            appendHexByte(out, "\\x", static_cast<std::uint8_t>(utf8.front()));
            // Only the one byte is dropped, so decoding picks up at the next: C3 41 gives \xc3 and
            // then A.
            utf8.remove_prefix(1);
            continue;
        }
        if (!isControlCharacter(decoded->codePoint))
            out.append(utf8.substr(0, decoded->length));
        else
            appendHexByte(out, decoded->codePoint < 0x80 ? "\\x" : "\\u00", decoded->codePoint);
        utf8.remove_prefix(decoded->length);
    }
    return out;
}

} // namespace kv::emu
