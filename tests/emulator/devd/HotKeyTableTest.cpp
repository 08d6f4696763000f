// Who holds a hot key, and the handheld's call that frees a key from whoever holds it.

#include "emulator/devd/HotKeyTable.h"

#include "emulator/control/KeyNames.h"
#include "platform/ui/MessageNumbers.h"

#include <gtest/gtest.h>

using kv::devd::HotKeyTable;
namespace ui = kv::ui;

TEST(HotKeyTable, AKeyHasOneHolderUntilReleased)
{
    HotKeyTable keys;
    constexpr std::uint32_t windowA = 0x10, windowB = 0x12;
    ASSERT_TRUE(keys.add(windowA, 1, ui::modifier::windows, ui::key::app1));
    EXPECT_FALSE(keys.add(windowB, 1, ui::modifier::windows, ui::key::app1)) << "held by A";
    // Window and id both differ from A's entry and the modifiers differ by keyUp, yet the add is
    // refused: the clash is judged on the key and the modifiers without that bit.
    EXPECT_FALSE(keys.add(windowB, 2, ui::modifier::windows | ui::modifier::keyUp, ui::key::app1))
        << "the key-up bit does not make it another key";
    EXPECT_TRUE(keys.add(windowB, 2, 0, ui::key::app1)) << "without the modifier it is another key";
    EXPECT_FALSE(keys.match(ui::modifier::windows, ui::key::app6));

    // The call names no window, so it frees the key whoever holds it; here that is window A, after
    // which B can take it.
    EXPECT_TRUE(keys.release(ui::modifier::windows, ui::key::app1));
    EXPECT_FALSE(keys.match(ui::modifier::windows, ui::key::app1));
    ASSERT_TRUE(keys.add(windowB, 3, ui::modifier::windows, ui::key::app1));
    EXPECT_EQ(keys.match(ui::modifier::windows, ui::key::app1)->window, windowB);

    // By now B holds app1 twice, with the windows modifier (id 3) and without it (id 2). Both
    // entries must go with the window.
    keys.removeWindow(windowB);
    EXPECT_FALSE(keys.match(ui::modifier::windows, ui::key::app1));
    EXPECT_FALSE(keys.match(0, ui::key::app1));
}

TEST(HotKeyTable, ReRegisteringAnIdMovesIt)
{
    HotKeyTable keys;
    ASSERT_TRUE(keys.add(0x10, 7, 0, 'A'));
    // The same window and id with a new key replaces the old entry, so 'A' is free again and only
    // 'B' matches.
    ASSERT_TRUE(keys.add(0x10, 7, 0, 'B'));
    EXPECT_FALSE(keys.match(0, 'A'));
    EXPECT_EQ(keys.match(0, 'B')->id, 7u);
    EXPECT_TRUE(keys.remove(0x10, 7));
    // The second removal finds nothing, which shows that registering id 7 twice left one entry and
    // not two.
    EXPECT_FALSE(keys.remove(0x10, 7));
}

TEST(KeyNames, NamesLettersAndCodes)
{
    struct Case {
        const char* text;
        std::optional<std::uint8_t> code;
    };
    // A single digit means the digit key, so "7" gives 0x37 and "0" gives 0x30, while longer
    // numbers are codes: "65" and "0x41" are the same key. Code 0 is refused, as is 256, which
    // does not fit a byte. Names match in either case, and trailing letters as in "12a" spoil a
    // number.
    const Case cases[] = {
        { "power", 0xDF },
        { "APP1", 0xC1 },
        { "app6", 0xC6 },
        { "talk", 0x72 },
        { "end", 0x73 },
        { "softleft", 0x70 },
        { "softright", 0x71 },
        { "back", 0x08 },
        { "windows", 0x5B },
        { "process", 0xE5 },
        { "flip", 0x80 },
        { "up", 0x26 },
        { "a", 'A' },
        { "7", '7' },
        { "0x41", 0x41 },
        { "65", 65 },
        { "0", std::uint8_t { '0' } },
        { "0x0", std::nullopt },
        { "256", std::nullopt },
        { "0x", std::nullopt },
        { "app7", std::nullopt },
        { "", std::nullopt },
        { "12a", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::emu::parseKey(c.text), c.code) << c.text;
}
