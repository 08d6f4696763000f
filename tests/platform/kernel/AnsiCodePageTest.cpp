// Conversion between device text and the ANSI code page (Windows-1252).

#include "platform/kernel/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace kv::kernel {
namespace {

    TEST(AnsiCodePage, CharactersToBytesAndBack)
    {
        struct Case {
            std::u16string text;
            std::string bytes;
        };
        // The third case covers the range from 0x80 to 0x9f, where the code page departs from
        // Latin-1: the euro sign, U+20AC, is byte 0x80. The last case gives lengths explicitly, as
        // the literals would otherwise end at the embedded nul.
        const Case cases[] = {
            { u"+44 (0)20 7946-0018 x12", "+44 (0)20 7946-0018 x12" },
            { u"caf\u00e9 \u00a3 \u00ff", "caf\xe9 \xa3 \xff" },
            { u"\u20ac \u201c\u201d \u2122 \u0178", "\x80 \x93\x94 \x99 \x9f" },
            { std::u16string(u"nul\0in", 6), std::string("nul\0in", 6) },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(toAnsiCodePage(c.text), c.bytes);
            EXPECT_EQ(fromAnsiCodePage(c.bytes), c.text);
        }
    }

    TEST(AnsiCodePage, MissingCharactersBecomeTheDefaultCharacter)
    {
        // Two characters without a byte give two question marks, and the digit after them
        // survives.
        EXPECT_EQ(toAnsiCodePage(u"\u0416\u4e2d1"), "??1");
        EXPECT_EQ(toAnsiCodePage(u"a\U0001F600b"), "a?b") << "a surrogate pair is one character";
        EXPECT_EQ(toAnsiCodePage(std::u16string(1, char16_t { 0xD800 })), "?") << "a lone surrogate";
        // Byte 0x80 already means the euro sign, so the control character U+0080 has no byte of
        // its own.
        EXPECT_EQ(toAnsiCodePage(std::u16string(1, char16_t { 0x0080 })), "?");
        EXPECT_EQ(fromAnsiByte(0x81), char16_t { 0x0081 }) << "an undefined byte keeps its value";
        // Byte 0x81 is unassigned in the code page, so U+0081 can use it and the round trip loses
        // nothing.
        EXPECT_EQ(toAnsiCodePage(std::u16string(1, char16_t { 0x0081 })), "\x81");
    }

} // namespace
} // namespace kv::kernel
