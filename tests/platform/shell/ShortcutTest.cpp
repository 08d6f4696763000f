#include "platform/shell/Shortcut.h"

#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

    TEST(ShortcutTest, TargetsRoundTripAndSplitIntoProgramAndArguments)
    {
        struct Case {
            std::u16string_view target;
            const char* text;
            std::u16string_view program;
            std::u16string_view arguments;
        };
        const Case cases[] = {
            { u"\"\\Program Files\\Korvalo\\Korvalo.exe\" startup",
                "44#\"\\Program Files\\Korvalo\\Korvalo.exe\" startup",
                u"\\Program Files\\Korvalo\\Korvalo.exe", u"startup" },
            { u"\\Windows\\clock.exe", "18#\\Windows\\clock.exe", u"\\Windows\\clock.exe", u"" },
            { u"\\Windows\\clock.exe  -alarm now", "30#\\Windows\\clock.exe  -alarm now",
                u"\\Windows\\clock.exe", u"-alarm now" },
            { u"\"\\Mü\\a.exe\"", "11#\"\\M\xfc\\a.exe\"", u"\\Mü\\a.exe", u"" },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(shortcutText(c.target), c.text);
            EXPECT_EQ(parseShortcutText(c.text), std::u16string(c.target));
            const ShortcutTarget parts = splitShortcutTarget(c.target);
            EXPECT_EQ(parts.program, c.program);
            EXPECT_EQ(parts.arguments, c.arguments);
        }
    }

    TEST(ShortcutTest, TextThatIsNotAShortcutIsRefusedAndALineEndIsNotPartOfTheTarget)
    {
        for (const char* text :
            { "", "#\\a.exe", "12\\Windows\\a.exe", "x5#\\a.exe", "40#\\a.exe", "-1#\\a" })
            EXPECT_EQ(parseShortcutText(text), std::nullopt) << text;
        EXPECT_EQ(parseShortcutText("6#\\a.exe\r\n"), u"\\a.exe");
    }

    TEST(ShortcutTest, ShortcutFilesAreWrittenAndReadByDevicePath)
    {
        test::TemporaryFolder root("kv-shortcut");
        kernel::setDeviceRoots({ root.path(), {} });
        EXPECT_TRUE(writeShortcut(u"\\Korvalo.lnk", u"\"\\K.exe\" startup"));
        EXPECT_TRUE(writeShortcut(u"\\Korvalo.lnk", u"\"\\K.exe\" startup"));
        EXPECT_EQ(readShortcut(u"\\korvalo.LNK"), u"\"\\K.exe\" startup");
        EXPECT_EQ(readShortcut(u"\\Missing.lnk"), std::nullopt);
        kernel::setDeviceRoots({});
    }

} // namespace
} // namespace kv::shell
