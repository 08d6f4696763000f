/*
 * Builds the key rectangles for an area, finds the key under a point and maps a key to its
 * character and label. The widths in each row add up to eleven, so the rows fill the area from
 * edge to edge. keyLabel asks typedCharacter about character keys, so such a key shows what it
 * would type in the same shift state.
 */
#include "emulator/rom/shell/KeyboardLayout.h"

#include <string_view>

namespace kv::rom {

namespace {

    constexpr int columns = 11;
    constexpr int rows = 5;

    // One row: keys in order, each with its width in key widths (a few are wider).
    struct RowKey {
        KeyKind kind;
        char16_t character;
        int width;
    };

    void addRow(std::vector<KeyboardKey>& keys, const gfx::Rect& area, int row,
        std::u16string_view characters, std::initializer_list<RowKey> before,
        std::initializer_list<RowKey> after)
    {
        const int top = area.top + area.height() * row / rows;
        const int bottom = area.top + area.height() * (row + 1) / rows;
        int column = 0;
        auto place = [&](KeyKind kind, char16_t character, int width) {
            // Edges come from the whole area, not from adding up a rounded key width, so
            // neighbours share an edge and the last key meets the border. With a width of 240, the
            // first two columns span 0 to 21 and 21 to 43.
            const int left = area.left + area.width() * column / columns;
            column += width;
            const int right = area.left + area.width() * column / columns;
            keys.push_back({ { left, top, right, bottom }, kind, character });
        };
        for (const RowKey& key : before)
            place(key.kind, key.character, key.width);
        for (char16_t character : characters)
            place(KeyKind::character, character, 1);
        for (const RowKey& key : after)
            place(key.kind, key.character, key.width);
    }

    // Paired by position with shiftedDigits, so both must keep the same length and order: 3 is at
    // index 2 and gives #.
    constexpr std::u16string_view digits = u"1234567890";
    constexpr std::u16string_view shiftedDigits = u"!@#$%^&*()";

} // namespace

std::vector<KeyboardKey> keyboardKeys(const gfx::Rect& area)
{
    std::vector<KeyboardKey> keys;
    addRow(keys, area, 0, digits, {}, { { KeyKind::backspace, 0, 1 } });
    addRow(keys, area, 1, u"qwertyuiop-", {}, {});
    addRow(keys, area, 2, u"asdfghjkl", {}, { { KeyKind::enter, 0, 2 } });
    addRow(keys, area, 3, u"zxcvbnm,./", { { KeyKind::shift, 0, 1 } }, {});
    // Widths of 1, 9 and 1; the character list is empty, so the row comes from the two key lists
    // alone.
    addRow(keys, area, 4, u"", { { KeyKind::character, u'\'', 1 }, { KeyKind::space, 0, 9 } },
        { { KeyKind::character, u';', 1 } });
    return keys;
}

// The result points into keys and holds only while that vector lives unchanged; it is null when no
// key is hit.
const KeyboardKey* keyAt(const std::vector<KeyboardKey>& keys, gfx::Point point)
{
    for (const KeyboardKey& key : keys)
        if (key.rect.contains(point))
            return &key;
    return nullptr;
}

char16_t typedCharacter(const KeyboardKey& key, bool shifted)
{
    switch (key.kind) {
    case KeyKind::backspace:
        return u'\b';
    case KeyKind::enter:
        return u'\r';
    case KeyKind::space:
        return u' ';
    case KeyKind::shift:
        return 0;
    case KeyKind::character:
        break;
    }
    if (!shifted)
        return key.character;
    if (key.character >= u'a' && key.character <= u'z')
        return static_cast<char16_t>(key.character - u'a' + u'A');
    if (const auto digit = digits.find(key.character); digit != std::u16string_view::npos)
        return shiftedDigits[digit];
    // Other punctuation has no shifted form and types itself.
    return key.character;
}

std::u16string keyLabel(const KeyboardKey& key, bool shifted)
{
    switch (key.kind) {
    case KeyKind::backspace:
        return u"\u2190";
    case KeyKind::enter:
        return u"\u21B5";
    case KeyKind::shift:
        return u"\u21E7";
    case KeyKind::space:
        return {};
    case KeyKind::character:
        break;
    }
    return std::u16string(1, typedCharacter(key, shifted));
}

} // namespace kv::rom
