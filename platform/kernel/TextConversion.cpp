/*
 * Converts between UTF-8 and UTF-16 one code point at a time: a loop decodes the next one and
 * hands it to the appender of the other encoding. Malformed input does not stop a conversion; it
 * leaves U+FFFD in the output and the loop goes on behind it. The appenders check nothing, so the
 * decoding side must give them only values up to 0x10FFFF that are not surrogates.
 */
#include "platform/kernel/TextConversion.h"

#include <cstdint>

namespace kv::kernel {

namespace {

    constexpr char32_t replacementCharacter = 0xFFFD;

    void appendUtf16(std::u16string& out, char32_t codePoint)
    {
        if (codePoint < 0x10000) {
            out.push_back(static_cast<char16_t>(codePoint));
            return;
        }
        // What remains fits in 20 bits, split ten and ten over a surrogate pair: U+1F600 leaves
        // 0xF600, which gives 0xD83D and 0xDE00.
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }

    void appendUtf8(std::string& out, char32_t codePoint)
    {
        if (codePoint < 0x80) {
            out.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }

    // Decodes one UTF-8 sequence starting at `pos`, advancing it; malformed input yields U+FFFD and one byte.
    char32_t decodeUtf8(std::string_view text, std::size_t& pos)
    {
        // This read is unchecked, so `pos` must be below the size on entry. The lead byte stays
        // consumed on every path, which is what guarantees that the caller's loop ends.
        const auto lead = static_cast<std::uint8_t>(text[pos++]);
        if (lead < 0x80)
            return lead;
        int continuation = 0;
        char32_t codePoint = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            continuation = 1;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            return replacementCharacter;
        }
        // Failures return to this point, so bytes behind a bad lead are decoded again on their
        // own: C3 41 gives U+FFFD and then "A".
        const std::size_t start = pos;
        for (int i = 0; i < continuation; ++i) {
            if (pos >= text.size() || (static_cast<std::uint8_t>(text[pos]) & 0xC0) != 0x80) {
                pos = start;
                return replacementCharacter;
            }
            codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(text[pos++]) & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80, and so ends up as
        // two U+FFFD, one for each byte.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            pos = start;
            return replacementCharacter;
        }
        return codePoint;
    }

} // namespace

std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    // This is enough for any input, since no sequence yields more units than it has bytes. In the
    // other direction the same reserve is only a lower bound, as one unit can take three bytes.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        appendUtf16(out, decodeUtf8(utf8, pos));
    return out;
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // A high surrogate counts only with a low one right behind it; the length test comes first
        // so that a high surrogate at the very end is not read past.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] <= 0xDFFF) {
            const char32_t high = unit - 0xD800;
            const char32_t low = utf16[++i] - 0xDC00;
            appendUtf8(out, 0x10000 + ((high << 10) | low));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, replacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<int> hexDigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return std::nullopt;
}

} // namespace kv::kernel
