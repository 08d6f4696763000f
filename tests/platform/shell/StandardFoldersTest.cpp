/*
 * Asks for the shell's numbered folders against a device root in a temporary folder, and checks
 * both the device path returned and what lies on disk. The requests share that root, so their
 * order matters: a folder made by one request is found by the next.
 */
#include "platform/shell/StandardFolders.h"

#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::shell {
namespace {

    namespace fs = std::filesystem;

    TEST(StandardFoldersTest, KnownFoldersAreFoundOrMadeOnRequest)
    {
        kv::test::TemporaryFolder folder { "kv-standard-folders" };
        const fs::path root = folder.path() / "root";
        fs::create_directories(root / "windows");
        kernel::setDeviceRoots({ root, {} });

        struct Case {
            int number;
            bool create;
            std::optional<std::u16string> path;
        };
        // StartUp is asked for three times: missing it gives nothing, with create it is made, and
        // then it is found without create.
        const Case cases[] = {
            { folderWindows, false, u"\\Windows" },
            { folderStartUp, false, std::nullopt }, // missing and not asked to make it
            { folderStartUp, true, u"\\Windows\\StartUp" }, { folderStartUp, false, u"\\Windows\\StartUp" },
            { folderProgramFiles, true, u"\\Program Files" }, { folderPersonal, true, u"\\My Documents" },
            { 3, true, std::nullopt }, // a number this shell does not know
        };
        for (const Case& c : cases)
            EXPECT_EQ(standardFolderPath(c.number, c.create), c.path) << c.number << " create " << c.create;
        EXPECT_TRUE(fs::is_directory(root / "windows" / "StartUp"))
            << "made in the existing folder's spelling";
        EXPECT_FALSE(fs::exists(root / "Windows"));

        // A file where the folder should be is never taken for it.
        std::filesystem::remove_all(root / "Program Files");
        // The stream is a temporary, so the file is closed and on disk before the next lookup.
        std::ofstream(root / "Program Files") << "x";
        EXPECT_EQ(standardFolderPath(folderProgramFiles, true), std::nullopt);
        // A free function set the roots and no object restores them, so they are reset here for
        // whatever runs next in the process.
        kernel::setDeviceRoots({});
    }

} // namespace
} // namespace kv::shell
