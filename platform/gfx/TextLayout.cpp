/*
 * Text goes through three stages: decodeUtf16 yields whole code points, applyPrefixes drops the
 * markers and flags underlined characters, and layoutText cuts the result into lines, handing each
 * paragraph to wrapParagraph when WordBreak is set. Because prefixes go first, a removed ampersand
 * adds no width. A line's width is the plain sum of the caller's advances, one character at a
 * time.
 */
#include "platform/gfx/TextLayout.h"

#include "platform/gfx/DeviceContext.h"

namespace kv::gfx {

namespace {

    bool isBlank(char32_t c)
    {
        return c == U' ' || c == U'\t';
    }

    // Removes '&' prefixes: "&x" underlines x, "&&" is a literal ampersand.
    std::vector<LaidOutChar> applyPrefixes(const std::u32string& text, bool keepAmpersands)
    {
        std::vector<LaidOutChar> out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!keepAmpersands && text[i] == U'&') {
                // "A&&B&C" gives A, &, B and an underlined C; a single ampersand at the very end
                // has nothing to mark and disappears.
                if (i + 1 < text.size()) {
                    ++i;
                    out.push_back(LaidOutChar { text[i], text[i] != U'&' });
                }
                continue;
            }
            out.push_back(LaidOutChar { text[i], false });
        }
        return out;
    }

    int widthOf(
        const std::vector<LaidOutChar>& chars, std::size_t from, std::size_t to, const AdvanceOf& advance)
    {
        int width = 0;
        for (std::size_t i = from; i < to; ++i)
            width += advance(chars[i].character);
        return width;
    }

    TextLine makeLine(
        const std::vector<LaidOutChar>& chars, std::size_t from, std::size_t to, const AdvanceOf& advance)
    {
        TextLine line;
        line.chars.assign(chars.begin() + static_cast<std::ptrdiff_t>(from),
            chars.begin() + static_cast<std::ptrdiff_t>(to));
        line.width = widthOf(chars, from, to, advance);
        return line;
    }

    // Greedy wrapping at blanks; a word wider than the line stays whole on a line of its own.
    void wrapParagraph(const std::vector<LaidOutChar>& chars, int maxWidth, const AdvanceOf& advance,
        std::vector<TextLine>& lines)
    {
        // With every advance 1 and maxWidth 5, "aa bb cc" first grows to "aa bb" (width 5, still
        // fits); adding "cc" would make 8, so "aa bb" is pushed and the next line starts at the
        // first c, dropping the blank between them.
        std::size_t lineStart = 0;
        std::size_t lineEnd = 0; // end of the last word that fits, blanks after it excluded
        std::size_t i = 0;
        const std::size_t n = chars.size();
        while (i < n) {
            std::size_t wordStart = i;
            while (wordStart < n && isBlank(chars[wordStart].character))
                ++wordStart;
            std::size_t wordEnd = wordStart;
            while (wordEnd < n && !isBlank(chars[wordEnd].character))
                ++wordEnd;
            // The first test asks whether the line already holds something; without it an overlong
            // first word would push an empty line ahead of itself. The width is measured from
            // lineStart, so the blanks before the new word count.
            if (lineEnd > lineStart && widthOf(chars, lineStart, wordEnd, advance) > maxWidth) {
                lines.push_back(makeLine(chars, lineStart, lineEnd, advance));
                lineStart = wordStart;
            }
            lineEnd = wordEnd;
            i = wordEnd;
        }
        // Runs for an empty paragraph as well, so a blank line in the text keeps its place as an
        // empty TextLine.
        lines.push_back(makeLine(chars, lineStart, std::max(lineStart, lineEnd), advance));
    }

} // namespace

std::u32string decodeUtf16(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only this one unit is consumed, so whatever follows an unpaired surrogate is still
            // decoded by itself.
            out.push_back(0xFFFD);
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

std::vector<TextLine> layoutText(
    std::u16string_view content, unsigned format, int maxWidth, const AdvanceOf& advance)
{
    const auto chars = applyPrefixes(decodeUtf16(content), (format & text::NoPrefix) != 0);
    std::vector<TextLine> lines;
    // Takes precedence over WordBreak: maxWidth is ignored, and line break characters stay in the
    // line and are measured like the others.
    if (format & text::SingleLine) {
        lines.push_back(makeLine(chars, 0, chars.size(), advance));
        return lines;
    }
    std::size_t start = 0;
    // Goes one step past the last character so that the end of the text closes the final
    // paragraph. Empty text therefore gives one empty line, and "a\n" gives "a" followed by an
    // empty line.
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        const bool end = i == chars.size();
        if (!end && chars[i].character != U'\n' && chars[i].character != U'\r')
            continue;
        const std::vector<LaidOutChar> paragraph(chars.begin() + static_cast<std::ptrdiff_t>(start),
            chars.begin() + static_cast<std::ptrdiff_t>(i));
        if (format & text::WordBreak)
            wrapParagraph(paragraph, maxWidth, advance, lines);
        else
            lines.push_back(makeLine(paragraph, 0, paragraph.size(), advance));
        // CR LF counts as one break. A lone CR or LF is a break too, so LF CR makes two.
        if (!end && chars[i].character == U'\r' && i + 1 < chars.size() && chars[i + 1].character == U'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

} // namespace kv::gfx
