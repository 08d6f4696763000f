#pragma once

// Breaks text into lines the way the handheld's text drawing does: prefix characters,
// explicit line breaks and, with word breaking, wrapping at blanks. Measuring is the caller's.

#include <functional>
#include <string_view>
#include <vector>

namespace kv::gfx {

struct LaidOutChar {
    char32_t character = 0;
    bool underlined = false;
};

struct TextLine {
    std::vector<LaidOutChar> chars;
    int width = 0;
};

using AdvanceOf = std::function<int(char32_t)>;

// Decodes UTF-16 (unpaired surrogates become U+FFFD).
std::u32string decodeUtf16(std::u16string_view text);

std::vector<TextLine> layoutText(
    std::u16string_view content, unsigned format, int maxWidth, const AdvanceOf& advance);

} // namespace kv::gfx
