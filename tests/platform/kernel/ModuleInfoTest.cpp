/*
 * Checks how the path of the running module is chosen and how the program folder and file paths
 * are derived from it. A path set by the program wins over the environment variable, and both are
 * process-wide, so each test puts them back to empty before it ends.
 */
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::kernel {
namespace {

    TEST(ModuleInfoTest, ProgramFolderIsTheModulePathCutAtItsLastBackslash)
    {
        struct Case {
            std::u16string_view module;
            std::u16string_view folder;
            std::u16string_view listFile;
        };
        // A module in the root gives an empty folder, and joining adds the backslash, so the file
        // becomes "\EncListShort.dat". A path that ends in a backslash loses only that backslash.
        const Case cases[] = {
            { u"\\Program Files\\Korvalo\\Korvalo.exe", u"\\Program Files\\Korvalo",
                u"\\Program Files\\Korvalo\\EncListShort.dat" },
            { u"\\Korvalo.exe", u"", u"\\EncListShort.dat" },
            { u"\\Storage Card\\Apps\\", u"\\Storage Card\\Apps", u"\\Storage Card\\Apps\\EncListShort.dat" },
        };
        for (const auto& c : cases) {
            setModuleFileName(c.module);
            EXPECT_EQ(moduleFileName(), c.module);
            EXPECT_EQ(programFolder(), c.folder) << toUtf8(c.module);
            EXPECT_EQ(programFilePath(u"EncListShort.dat"), c.listFile) << toUtf8(c.module);
        }
        setModuleFileName({});
    }

    TEST(ModuleInfoTest, ModulePathComesFromTheEnvironmentUnlessSet)
    {
        ::setenv(modulePathVariable, "\\Windows\\Ünïcode\\KorvaloIdleProc.exe", 1);
        // The variable holds UTF-8 and the module name is UTF-16, so the accented letters show
        // that the text is converted and not widened byte by byte.
        EXPECT_EQ(moduleFileName(), u"\\Windows\\Ünïcode\\KorvaloIdleProc.exe");
        EXPECT_EQ(programFolder(), u"\\Windows\\Ünïcode");
        setModuleFileName(u"\\Other\\Korvalo.exe");
        EXPECT_EQ(programFolder(), u"\\Other");
        // An empty name removes the override. With the variable unset as well, both the module
        // name and the folder are empty.
        setModuleFileName({});
        ::unsetenv(modulePathVariable);
        EXPECT_EQ(moduleFileName(), u"");
        EXPECT_EQ(programFolder(), u"");
    }

} // namespace
} // namespace kv::kernel
