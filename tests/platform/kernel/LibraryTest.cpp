/*
 * Loads a real shared library by device path, calls one of its exports, and checks the error given
 * for paths that cannot be loaded. The fixture builds a device tree in temporary folders and maps
 * the device roots and the module name onto it, both of which are process-wide, so TearDown clears
 * them again. The tests then pass device paths with backslashes, and the mapping leads these to
 * the host files. The last test covers the canonical spelling that a loaded library also reports
 * as its path.
 */
#include "platform/kernel/Library.h"

#include "platform/kernel/CanonicalPath.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/Process.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::kernel {
namespace {

    namespace fs = std::filesystem;

    class LibraryTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp skips the test body. With an empty path the folders below
            // would be made relative to the working directory.
            ASSERT_FALSE(root_.path().empty());
            fs::create_directories(root_.path() / "Program Files" / "Korvalo");
            fs::create_directories(root_.path() / "Windows");
            fs::copy_file(KV_SAMPLE_LIBRARY, root_.path() / "Program Files" / "Korvalo" / "CardMatch.dll");
            // This file exists but holds plain text, so a load finds it and then fails on its
            // format.
            std::ofstream(root_.path() / "Windows" / "notes.dll") << "not a library";
            setDeviceRoots({ root_.path(), card_.path() });
            // Bare library names are looked up in the folder of this module, which is how
            // "CardMatch.dll" is found without a path.
            setModuleFileName(u"\\Program Files\\Korvalo\\Korvalo.exe");
        }
        void TearDown() override
        {
            setModuleFileName({});
            setDeviceRoots({});
        }

        test::TemporaryFolder root_ { "kv-library-root" };
        test::TemporaryFolder card_ { "kv-library-card" };
    };

    TEST_F(LibraryTest, ALibraryLoadsByAnySpellingAndItsExportRuns)
    {
        for (std::u16string_view path : { u"\\Program Files\\Korvalo\\CardMatch.dll",
                 u"\\PROGRAM FILES\\korvalo\\cardmatch.DLL", u"CardMatch.dll" }) {
            std::uint32_t error = 0;
            const auto library = Library::load(path, error);
            ASSERT_TRUE(library) << "error " << error;
            EXPECT_EQ(error, errorSuccess);
            // The path is reported as stored on disk, whichever of the three spellings was asked
            // for.
            EXPECT_EQ(library->path(), u"\\Program Files\\Korvalo\\CardMatch.dll");
            const auto add = library->function<int(int, int)>("AddNumbers");
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(add(40, 2), 42);
            EXPECT_EQ(library->symbol("GetMatchingContactInfo"), nullptr);
        }
    }

    TEST_F(LibraryTest, MissingOrForeignFilesFailWithTheHandheldsErrors)
    {
        struct Case {
            std::u16string_view path;
            std::uint32_t error;
        };
        // A folder, a path that climbs above the root and a relative path with a folder in it all
        // count as not found. The bare "notes.dll" gives the format error, which shows that bare
        // names are also looked up in \Windows.
        const Case cases[] = {
            { u"\\Program Files\\Korvalo\\Missing.dll", errorFileNotFound },
            { u"Missing.dll", errorFileNotFound },
            { u"\\Program Files\\Korvalo", errorFileNotFound },
            { u"\\..\\escape.dll", errorFileNotFound },
            { u"Korvalo\\CardMatch.dll", errorFileNotFound },
            { u"\\Windows\\notes.dll", errorBadExeFormat },
            { u"notes.dll", errorBadExeFormat },
        };
        for (const Case& c : cases) {
            std::uint32_t error = 0;
            EXPECT_EQ(Library::load(c.path, error), nullptr);
            EXPECT_EQ(error, c.error);
        }
    }

    TEST_F(LibraryTest, CanonicalPathsKeepTheStoredSpelling)
    {
        fs::create_directories(card_.path() / "Music");
        EXPECT_EQ(canonicalDevicePath(u"\\program files\\KORVALO"), u"\\Program Files\\Korvalo");
        // "Music" exists on the card and takes its stored spelling. "New.mp3" does not exist, so
        // it keeps the spelling of the caller.
        EXPECT_EQ(canonicalDevicePath(u"\\storage card\\music\\New.mp3"), u"\\Storage Card\\Music\\New.mp3");
        EXPECT_EQ(canonicalDevicePath(u"\\"), u"\\");
        EXPECT_EQ(canonicalDevicePath(u"relative"), std::nullopt);
    }

} // namespace
} // namespace kv::kernel
