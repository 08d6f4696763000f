/*
 * Checks the geometry of the on-screen keyboard and shell bars, and the characters the keys type.
 * Key rectangles come from keyboardKeys, given either a layout's keyboard area or a plain
 * rectangle; keyAt then maps points to keys and typedCharacter maps a key and the shift state to a
 * character.
 */
#include "emulator/rom/shell/KeyboardLayout.h"
#include "emulator/rom/shell/ShellLayout.h"

#include <gtest/gtest.h>

namespace kv::rom {
namespace {

    TEST(KeyboardLayoutTest, KeysTileTheAreaWithoutOverlapAtEveryProfile)
    {
        for (const auto& [width, height, dpi] : { std::tuple { 480, 640, 192 }, { 640, 480, 192 },
                 { 240, 320, 96 }, { 320, 240, 96 }, { 240, 240, 96 } }) {
            const ShellLayout layout = ShellLayout::forScreen(width, height, dpi);
            const auto keys = keyboardKeys(layout.keyboard);
            long covered = 0;
            // Comparing each pair once shows that no two keys overlap. Disjoint keys whose areas
            // add up to the keyboard's own area then leave no gap between them, so rounding at a
            // given width must not lose or double a pixel column.
            for (std::size_t i = 0; i < keys.size(); ++i) {
                EXPECT_FALSE(keys[i].rect.empty());
                covered += static_cast<long>(keys[i].rect.width()) * keys[i].rect.height();
                for (std::size_t j = i + 1; j < keys.size(); ++j)
                    EXPECT_TRUE(keys[i].rect.intersect(keys[j].rect).empty()) << i << " and " << j;
            }
            EXPECT_EQ(covered, static_cast<long>(layout.keyboard.width()) * layout.keyboard.height())
                << width << "x" << height;
        }
    }

    TEST(KeyboardLayoutTest, KeysTypeTheirCharactersShiftedOrNot)
    {
        const auto keys = keyboardKeys({ 0, 0, 220, 100 });
        // Looks a key up by kind and character together, as keys that aren't of the character kind
        // carry 0 and only their kind tells them apart. A missing key records a failure and yields
        // a default key, so the remaining cases still run.
        auto find = [&](KeyKind kind, char16_t character) {
            for (const KeyboardKey& key : keys)
                if (key.kind == kind && key.character == character)
                    return key;
            ADD_FAILURE() << "no key " << static_cast<int>(character);
            return KeyboardKey {};
        };
        struct Case {
            KeyKind kind;
            char16_t character;
            char16_t plain;
            char16_t shifted;
        };
        // Shift turns q into Q and 1 into an exclamation mark, but leaves the comma, backspace,
        // enter and space as they are. The shift key itself types nothing, which is reported as 0.
        const Case cases[] = {
            { KeyKind::character, u'q', u'q', u'Q' },
            { KeyKind::character, u'1', u'1', u'!' },
            { KeyKind::character, u'0', u'0', u')' },
            { KeyKind::character, u',', u',', u',' },
            { KeyKind::backspace, 0, u'\b', u'\b' },
            { KeyKind::enter, 0, u'\r', u'\r' },
            { KeyKind::space, 0, u' ', u' ' },
            { KeyKind::shift, 0, 0, 0 },
        };
        for (const Case& c : cases) {
            const KeyboardKey key = find(c.kind, c.character);
            EXPECT_EQ(typedCharacter(key, false), c.plain);
            EXPECT_EQ(typedCharacter(key, true), c.shifted);
        }
    }

    TEST(KeyboardLayoutTest, PointsFindTheirKeyAndGapsNone)
    {
        const auto keys = keyboardKeys({ 10, 10, 230, 110 });
        const KeyboardKey* first = keyAt(keys, { 11, 11 });
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->character, u'1');
        EXPECT_EQ(keyAt(keys, { 5, 5 }), nullptr);
        // Rectangles are left, top, right, bottom with the right edge exclusive: the keys end at x
        // 229, so x 230 hits none although y 50 lies within the rows.
        EXPECT_EQ(keyAt(keys, { 230, 50 }), nullptr);
    }

    TEST(ShellLayoutTest, BarsScaleWithTheResolution)
    {
        EXPECT_EQ(scaled(26, 96), 26);
        EXPECT_EQ(scaled(26, 192), 52);
        // Sizes are given for 96 dpi: 22 * 131 / 96 is 30.02, which gives 30.
        EXPECT_EQ(scaled(22, 131), 30);
        EXPECT_EQ(scaled(-3, 192), -6);
        // At 192 dpi sizes double, so a bar of 26 is 52 high and the menu bar starts at 640 - 52 =
        // 588. The input panel ends exactly there and the input button shares the menu bar's right
        // end.
        const ShellLayout vga = ShellLayout::forScreen(480, 640, 192);
        EXPECT_EQ(vga.taskBar, (gfx::Rect { 0, 0, 480, 52 }));
        EXPECT_EQ(vga.menuBar, (gfx::Rect { 0, 588, 480, 640 }));
        EXPECT_EQ(vga.inputButton, (gfx::Rect { 408, 588, 480, 640 }));
        EXPECT_EQ(vga.inputPanel, (gfx::Rect { 0, 428, 480, 588 }));
    }

} // namespace
} // namespace kv::rom
