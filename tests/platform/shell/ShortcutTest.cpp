/*
 * Covers shortcut text, its split into program and arguments, and shortcut files reached by device
 * path. The text form is a character count, a # and the target. The file tests map the device root
 * to a temporary folder and clear the mapping at their end, because the root is shared state that
 * would otherwise outlive the folder.
 */
#include "platform/shell/Shortcut.h"

#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::shell {
namespace {

    TEST(ShortcutTest, TargetsRoundTripAndSplitIntoProgramAndArguments)
    {
        struct Case {
            std::u16string_view target;
            const char* text;
            std::u16string_view program;
            std::u16string_view arguments;
            bool canonical; // what joining the parts gives back
        };
        // The number counts the target's characters, quotes included: \Windows\clock.exe gives 18.
        // The ü is written as the single byte FC and counts once. Two targets do not survive split
        // and join: one has a double blank before its arguments, the other has quotes that a path
        // without blanks does not need.
        const Case cases[] = {
            { u"\"\\Program Files\\Korvalo\\Korvalo.exe\" startup",
                "44#\"\\Program Files\\Korvalo\\Korvalo.exe\" startup",
                u"\\Program Files\\Korvalo\\Korvalo.exe", u"startup", true },
            { u"\\Windows\\clock.exe", "18#\\Windows\\clock.exe", u"\\Windows\\clock.exe", u"", true },
            { u"\\Windows\\clock.exe  -alarm now", "30#\\Windows\\clock.exe  -alarm now",
                u"\\Windows\\clock.exe", u"-alarm now", false },
            { u"\"\\Mü\\a.exe\"", "11#\"\\M\xfc\\a.exe\"", u"\\Mü\\a.exe", u"", false },
            { u"\"\\Program Files\\K.exe\"", "22#\"\\Program Files\\K.exe\"", u"\\Program Files\\K.exe", u"",
                true },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(shortcutText(c.target), c.text);
            EXPECT_EQ(parseShortcutText(c.text), std::u16string(c.target));
            const ShortcutTarget parts = splitShortcutTarget(c.target);
            EXPECT_EQ(parts.program, c.program);
            EXPECT_EQ(parts.arguments, c.arguments);
            if (c.canonical) {
                EXPECT_EQ(joinShortcutTarget(parts), c.target);
            }
        }
    }

    TEST(ShortcutTest, TextThatIsNotAShortcutIsRefusedAndALineEndIsNotPartOfTheTarget)
    {
        // In order: nothing at all, no count, no # after the digits, a letter before the count, a
        // count larger than the text that follows, and a negative count.
        for (const char* text :
            { "", "#\\a.exe", "12\\Windows\\a.exe", "x5#\\a.exe", "40#\\a.exe", "-1#\\a" })
            EXPECT_EQ(parseShortcutText(text), std::nullopt) << text;
        // The count of 6 covers exactly \a.exe, so the line end behind it is left out of the
        // target.
        EXPECT_EQ(parseShortcutText("6#\\a.exe\r\n"), u"\\a.exe");
    }

    TEST(ShortcutTest, ShortcutFilesAreWrittenAndReadByDevicePath)
    {
        test::TemporaryFolder root("kv-shortcut");
        kernel::setDeviceRoots({ root.path(), {} });
        EXPECT_TRUE(writeShortcut(u"\\Korvalo.lnk", u"\"\\K.exe\" startup"));
        // Writing the same shortcut again must succeed, so an ordinary existing file is no
        // obstacle.
        EXPECT_TRUE(writeShortcut(u"\\Korvalo.lnk", u"\"\\K.exe\" startup"));
        // The name differs in case from the one written, and the device path must still find it.
        EXPECT_EQ(readShortcut(u"\\korvalo.LNK"), u"\"\\K.exe\" startup");
        EXPECT_EQ(readShortcut(u"\\Missing.lnk"), std::nullopt);
        kernel::setDeviceRoots({});
    }

    // A link planted at the shortcut's name is never written through (the device refuses paths through
    // links); a read-only file or a folder of that name stays as it was.
    TEST(ShortcutTest, WritingNeverFollowsALinkAndKeepsReadOnlyFilesAndFolders)
    {
        test::TemporaryFolder root("kv-shortcut");
        test::TemporaryFolder outside("kv-outside");
        const std::filesystem::path victim = outside.path() / "victim.txt";
        // The temporary stream closes at once, so the text is on disk before anything tries to
        // write through the link.
        std::ofstream(victim) << "not the device's";
        std::filesystem::create_symlink(victim, root.path() / "Planted.lnk");
        kernel::setDeviceRoots({ root.path(), {} });

        EXPECT_FALSE(writeShortcut(u"\\Planted.lnk", u"\\a.exe"));
        // The link itself must remain too: a refused write may neither replace it nor reach the
        // file behind it.
        EXPECT_TRUE(std::filesystem::is_symlink(root.path() / "Planted.lnk"));
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the device's");

        ASSERT_TRUE(writeShortcut(u"\\Kept.lnk", u"\\a.exe"));
        ASSERT_TRUE(kernel::setFileAttributes(u"\\Kept.lnk", kernel::attributeReadOnly));
        EXPECT_FALSE(writeShortcut(u"\\Kept.lnk", u"\\b.exe"));
        // Reading back the first target shows that the refused write did not empty the read-only
        // file before failing.
        EXPECT_EQ(readShortcut(u"\\Kept.lnk"), u"\\a.exe");
        ASSERT_TRUE(kernel::createDirectory(u"\\Folder.lnk"));
        EXPECT_FALSE(writeShortcut(u"\\Folder.lnk", u"\\a.exe"));
        EXPECT_FALSE(writeShortcut(u"\\Missing\\a.lnk", u"\\a.exe")) << "the folder must exist";
        kernel::setDeviceRoots({});
    }

} // namespace
} // namespace kv::shell
