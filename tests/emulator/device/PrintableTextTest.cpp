/*
 * Feeds printableText a table of inputs and checks that control characters and invalid UTF-8 come
 * out as visible escapes while readable text passes unchanged.
 */
#include "emulator/device/PrintableText.h"

#include <gtest/gtest.h>

namespace kv::emu {
namespace {

    TEST(PrintableText, ControlCharactersAndBrokenBytesAreEscapedAndTheRestKept)
    {
        struct Case {
            const char* protects;
            std::string_view text;
            std::string_view printed;
        };
        const Case cases[] = {
            { "plain text and device paths", "\\Windows\\Sleeper.exe 40", "\\Windows\\Sleeper.exe 40" },
            { "letters beyond ASCII", "Grüße € 日本 😀", "Grüße € 日本 😀" },
            { "a forged line", "ok\nforged", "ok\\x0aforged" },
            { "a terminal escape", "\x1b[2J", "\\x1b[2J" },
            { "a tab that breaks columns", "a\tb", "a\\x09b" },
            { "a NUL inside the text", std::string_view("a\0b", 3), "a\\x00b" },
            { "DEL", "\x7f", "\\x7f" },
            { "a C1 control sequence introducer",
                "\xc2\x9b"
                "31m",
                "\\u009b31m" },
            { "a lone continuation byte", "a\x80z", "a\\x80z" },
            { "a truncated sequence", "\xe2\x82", "\\xe2\\x82" },
            { "an overlong slash", "\xc0\xaf", "\\xc0\\xaf" },
            { "an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(printableText(c.text), c.printed) << c.protects;
    }

} // namespace
} // namespace kv::emu
