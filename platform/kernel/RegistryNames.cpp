/*
 * Folds registry names for comparison and checks key and value names before use. Folding maps one
 * UTF-16 unit to one unit, so a folded name keeps its length. Path splitting and the value name
 * check share one test for characters that cannot be stored, and each adds its own length limit.
 */
#include "platform/kernel/RegistryNames.h"

#include "platform/kernel/Registry.h"

namespace kv::kernel {

char16_t foldRegistryUnit(char16_t unit)
{
    const auto plus = [unit](int offset) { return static_cast<char16_t>(unit + offset); };
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? plus(0x20) : unit;
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) // Latin-1 capitals, not the multiplication sign
        return plus(0x20);
    if (unit == 0x178) // Y with diaeresis: its small form lives in Latin-1
        return 0xFF;
    // Latin Extended-A pairs capitals with the following small letter, but the parity of the
    // pairs flips twice: after the dotless i block and after the kra.
    if ((unit >= 0x100 && unit <= 0x12F) || (unit >= 0x132 && unit <= 0x137)
        || (unit >= 0x14A && unit <= 0x177))
        return (unit % 2 == 0) ? plus(1) : unit;
    // Here the capital is the odd unit: 0x139 becomes 0x13A, while 0x13A stays. The units between
    // the ranges, such as 0x138 and 0x149, fall through unchanged.
    if ((unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E))
        return (unit % 2 == 1) ? plus(1) : unit;
    if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2) // Greek capitals
        return plus(0x20);
    if (unit >= 0x410 && unit <= 0x42F) // Cyrillic capitals
        return plus(0x20);
    if (unit >= 0x400 && unit <= 0x40F) // Cyrillic capitals with marks
        return plus(0x50);
    return unit;
}

namespace {

    bool hasLoneSurrogate(std::u16string_view text)
    {
        // A high surrogate directly followed by a low one is skipped as a pair. D83D DE00 passes,
        // while DE00 D83D fails at its first unit.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            if (unit >= 0xD800 && unit <= 0xDFFF)
                return true;
        }
        return false;
    }

    bool isStorableName(std::u16string_view name)
    {
        return name.find(u'\0') == std::u16string_view::npos && !hasLoneSurrogate(name);
    }

} // namespace

std::u16string foldRegistryName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& unit : folded)
        unit = foldRegistryUnit(unit);
    return folded;
}

std::optional<std::vector<std::u16string_view>> splitRegistryPath(std::u16string_view path)
{
    // The components are views into the caller's text, which must outlive them.
    std::vector<std::u16string_view> components;
    if (path.empty())
        return components;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find(u'\\', start);
        const std::u16string_view component
            = path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (component.empty() || component.size() > maxKeyNameUnits || !isStorableName(component))
            return std::nullopt;
        components.push_back(component);
        if (end == std::u16string_view::npos)
            return components;
        // After a trailing backslash `start` equals the path's size, which substr() still accepts;
        // the next round then sees an empty component and refuses the path.
        start = end + 1;
    }
}

bool isValidValueName(std::u16string_view name)
{
    return name.size() <= maxValueNameUnits && isStorableName(name);
}

} // namespace kv::kernel
