/*
 * Reads a skin file strictly from top to bottom: signature, colour line, then image names, which
 * become full paths beside the skin file. A failed step rejects the whole skin, so a caller gets
 * either a complete set or nullopt. Whether the image files exist is not checked here.
 */
#include "app/lockscreen/SkinFile.h"

#include "platform/kernel/TextConversion.h"
#include "platform/kernel/TextLineReader.h"

#include <algorithm>
#include <cstdint>

namespace kv {

namespace {

    bool isBlank(char16_t c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    }

    // Reads the line the way the scanning pattern does; each step fails once the input stops
    // matching.
    class ColorLineScanner {
    public:
        explicit ColorLineScanner(std::u16string_view line)
            : line_(line)
        {
        }

        bool literal(char16_t expected)
        {
            if (at_ >= line_.size() || line_[at_] != expected)
                return false;
            ++at_;
            return true;
        }

        void blanks()
        {
            while (at_ < line_.size() && isBlank(line_[at_]))
                ++at_;
        }

        // An unsigned hexadecimal conversion: leading blanks, a sign, an optional "0x", digits.
        std::optional<std::uint32_t> hexNumber()
        {
            blanks();
            bool negative = false;
            if (at_ < line_.size() && (line_[at_] == u'+' || line_[at_] == u'-')) {
                negative = line_[at_] == u'-';
                ++at_;
            }
            // The prefix is skipped only when a hex digit follows it. Otherwise the 0 itself is
            // read as the number and scanning stops at the x.
            if (at_ + 2 < line_.size() && line_[at_] == u'0'
                && (line_[at_ + 1] == u'x' || line_[at_ + 1] == u'X')
                && kernel::hexDigitValue(line_[at_ + 2]))
                at_ += 2;
            const std::size_t first = at_;
            std::uint32_t value = 0;
            while (at_ < line_.size()) {
                const auto digit = kernel::hexDigitValue(line_[at_]);
                if (!digit)
                    break;
                // Long numbers wrap modulo 2^32, which leaves the low eight bits right, and the
                // colour parser keeps only those.
                value = value * 16 + static_cast<std::uint32_t>(*digit);
                ++at_;
            }
            if (at_ == first)
                return std::nullopt;
            // A minus sign wraps as unsigned: -1 becomes 0xFFFFFFFF, which the colour parser
            // reduces to 255.
            return negative ? 0u - value : value;
        }

    private:
        std::u16string_view line_;
        std::size_t at_ = 0;
    };

    std::u16string withoutCarriageReturns(std::u16string line)
    {
        std::erase(line, u'\r');
        return line;
    }

    // The next line, or nullopt at the end of the file or for a line beyond the limit.
    std::optional<std::u16string> nextLine(kernel::TextLineReader& reader)
    {
        // Asking for one character more than the limit lets an overlong line be told from one of
        // exactly 255. The length is checked before carriage returns are removed, so they count
        // towards it.
        auto line = reader.readLine(skinLineLimit + 1);
        if (!line || line->size() > skinLineLimit)
            return std::nullopt;
        return withoutCarriageReturns(std::move(*line));
    }

} // namespace

std::optional<gfx::ColorRef> parseSkinColorLine(std::u16string_view line)
{
    ColorLineScanner scanner(line);
    std::uint32_t channels[3] {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            scanner.blanks();
        // No blanks are skipped before the first number, so an indented colour line fails. Text
        // after the third number is not looked at.
        if (!scanner.literal(u'0') || !scanner.literal(u'x'))
            return std::nullopt;
        const auto value = scanner.hexNumber();
        if (!value)
            return std::nullopt;
        channels[i] = *value % 256;
    }
    // Red takes the lowest byte: 0xFF 0xC8 0x00 gives 255 + 200 * 256 = 0x0000C8FF.
    return channels[0] + channels[1] * 256 + channels[2] * 65536;
}

std::optional<SkinFile> readSkinFile(std::u16string_view devicePath)
{
    kernel::TextLineReader reader(devicePath);
    if (!reader.isOpen())
        return std::nullopt;
    const auto signature = nextLine(reader);
    if (!signature || *signature != skinSignature)
        return std::nullopt;
    const auto colorLine = nextLine(reader);
    const auto color = colorLine ? parseSkinColorLine(*colorLine) : std::nullopt;
    if (!color)
        return std::nullopt;

    SkinFile skin;
    skin.textColor = *color;
    // Keeps the trailing backslash. Without a backslash in the path, rfind returns npos, adding 1
    // wraps to 0, and the folder is empty.
    const std::u16string folder(devicePath.substr(0, devicePath.rfind(u'\\') + 1));
    while (!reader.atEnd() && skin.files.size() < skin::imageCount) {
        const auto name = nextLine(reader);
        // An empty or very short line between the names rejects the skin instead of being skipped,
        // since skipping it would hide a missing entry.
        if (!name || name->size() < skinShortestImageLine)
            return std::nullopt;
        skin.files.push_back(folder + *name);
    }
    // The file ended before all 45 names were read.
    if (skin.files.size() < skin::imageCount)
        return std::nullopt;
    return skin;
}

} // namespace kv
