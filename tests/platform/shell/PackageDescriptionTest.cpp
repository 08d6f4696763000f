/*
 * Pins down the line-based text form of a package description, from parsing through writing to the
 * exact error messages. The first test parses one text that uses each kind of entry, writes the
 * result out and parses it again. The second feeds small broken texts and compares the whole
 * error. A parse yields either a package or an error text, so the tests check the package before
 * they look inside it.
 */
#include "platform/shell/PackageDescription.h"

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

    TEST(PackageDescriptionTest, ReadsEveryEntryAndWritesItBack)
    {
        // The odd spacing is deliberate: a comment and a blank line to skip, a carriage return and
        // a final backslash to drop from the folder, blanks around and inside the file entry to
        // trim, and names with blanks that must survive whole because only the arrow separates
        // source from device path.
        const std::string text
            = "# the probe package\n"
              "package Probe Suite\n"
              "\n"
              "folder \\Program Files\\Probe\\\r\n"
              "folder \\Program Files\\Probe\\Data\n"
              "  file  config.bin -> \\Program Files\\Probe\\config.bin  \n"
              "file @build/tests/a b.exe -> \\Program Files\\Probe\\A B.exe\n"
              "shortcut \\Program Files\\Probe\\A B.exe -> \\Windows\\Start Menu\\A B.LNK\n"
              "setup @build/tests/SetupProbe.so\n";
        const PackageParse parsed = parsePackageDescription(text);
        // The assertion leaves the test on failure, so the reference below is bound only when
        // there is a package.
        ASSERT_TRUE(parsed.package) << parsed.error;
        const PackageDescription& package = *parsed.package;
        EXPECT_EQ(package.name, u"Probe Suite");
        EXPECT_EQ(package.folders,
            (std::vector<std::u16string> { u"\\Program Files\\Probe", u"\\Program Files\\Probe\\Data" }));
        EXPECT_EQ(package.installFolder(), u"\\Program Files\\Probe")
            << "the first folder, without its final backslash";
        ASSERT_EQ(package.files.size(), 2u);
        EXPECT_EQ(package.files[0].source, "config.bin");
        EXPECT_EQ(package.files[0].devicePath, u"\\Program Files\\Probe\\config.bin");
        EXPECT_EQ(package.files[1].source, "@build/tests/a b.exe");
        EXPECT_EQ(package.files[1].devicePath, u"\\Program Files\\Probe\\A B.exe");
        ASSERT_EQ(package.shortcuts.size(), 1u);
        EXPECT_EQ(package.shortcuts[0].program, u"\\Program Files\\Probe\\A B.exe");
        EXPECT_EQ(package.shortcuts[0].devicePath, u"\\Windows\\Start Menu\\A B.LNK");
        EXPECT_EQ(package.setupLibrary, "@build/tests/SetupProbe.so");

        // Fields are compared instead of text, because the input's comment, blank line and loose
        // spacing are not part of the package and need not come back.
        const PackageParse again = parsePackageDescription(packageDescriptionText(package));
        ASSERT_TRUE(again.package) << again.error;
        EXPECT_EQ(again.package->name, package.name);
        EXPECT_EQ(again.package->folders, package.folders);
        EXPECT_EQ(again.package->files.size(), 2u);
        EXPECT_EQ(again.package->files[1].source, package.files[1].source);
        ASSERT_EQ(again.package->shortcuts.size(), 1u);
        EXPECT_EQ(again.package->shortcuts[0].program, package.shortcuts[0].program);
        EXPECT_EQ(again.package->shortcuts[0].devicePath, package.shortcuts[0].devicePath);
        EXPECT_EQ(again.package->setupLibrary, package.setupLibrary);
    }

    TEST(PackageDescriptionTest, RefusesBadDescriptionsWithTheLineAndReason)
    {
        const std::string head = "package P\nfolder \\P\n";
        struct Case {
            std::string text;
            std::string error;
        };
        // A missing package or folder line belongs to no single line, so those errors carry no
        // number. Device paths share one set of names whatever entry they come from, and case is
        // ignored: \p\A clashes with \P\a, a file clashes with the folder \P, and a shortcut
        // clashes with a file. The 65 letters are one over the name limit, and \.lnk is refused
        // because nothing stands before the extension.
        const Case cases[] = {
            { "", "no 'package NAME' line" },
            { "package P\n", "no 'folder PATH' line: the package needs an install folder" },
            { "package P\npackage Q\n", "line 2: a second 'package' line" },
            { "package ../x\n",
                "line 1: package name '../x' must be 1 to 64 letters, digits, blanks, '-' or '_'" },
            { "package " + std::string(65, 'a') + "\n",
                "line 1: package name '" + std::string(65, 'a')
                    + "' must be 1 to 64 letters, digits, blanks, '-' or '_'" },
            { head + "copy a -> \\P\\a\n",
                "line 3: unknown entry 'copy' (package, folder, file, shortcut or setup)" },
            { head + "file\n", "line 3: 'file' needs a value" },
            { head + "file a \\P\\a\n", "line 3: a file entry is 'file SOURCE -> DEVICE-PATH'" },
            { head + "file  -> \\P\\a\n", "line 3: a file entry is 'file SOURCE -> DEVICE-PATH'" },
            { head + "file a -> P\\a\n", "line 3: 'P\\a' is not a device path below \\" },
            { head + "folder \\\n", "line 3: '\\' is not a device path below \\" },
            { head + "file a -> \\P\\a\nfile b -> \\p\\A\n", "line 4: '\\p\\A' is named twice" },
            { head + "file a -> \\P\n", "line 3: '\\P' is named twice" },
            { head + "setup s.so\nsetup t.so\n", "line 4: a second 'setup' line" },
            { head + "shortcut \\P\\a.exe \\P\\a.lnk\n",
                "line 3: a shortcut entry is 'shortcut PROGRAM -> DEVICE-PATH.lnk'" },
            { head + "shortcut a.exe -> \\P\\a.lnk\n",
                "line 3: shortcut program 'a.exe' is not a device path below \\" },
            { head + "shortcut \\P\\a.exe -> \\P\\a.exe\n",
                "line 3: shortcut '\\P\\a.exe' must end in .lnk" },
            { head + "shortcut \\P\\a.exe -> \\.lnk\n", "line 3: shortcut '\\.lnk' must end in .lnk" },
            { head + "file a -> \\P\\a.lnk\nshortcut \\P\\a.exe -> \\P\\A.LNK\n",
                "line 4: '\\P\\A.LNK' is named twice" },
        };
        for (const Case& c : cases) {
            const PackageParse parsed = parsePackageDescription(c.text);
            EXPECT_FALSE(parsed.package) << c.text;
            // Comparing the full message fixes the line number and the quoted value as well as the
            // reason; the case's text is printed to tell which one failed.
            EXPECT_EQ(parsed.error, c.error) << c.text;
        }
    }

} // namespace
} // namespace kv::shell
