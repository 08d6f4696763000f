/*
 * Checks copyFile on real directories, comparing both the returned error code and what is left on
 * disk. SetUp maps device paths such as \Dir\Target.bin to a temporary root, and TearDown clears
 * that mapping because it outlives the fixture object. The tests cover the kinds of target a copy
 * can meet, sources and folders that can't be used, and the metadata a copy takes over.
 */
#include "platform/kernel/FileCopy.h"

#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace kv::kernel {
namespace {

    namespace fs = std::filesystem;
    using namespace kv::ipc;

    class FileCopyTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            root_ = folder_.path() / "root";
            fs::create_directories(root_ / "Dir");
            setDeviceRoots({ root_, {} });
            write(root_ / "Source.bin", "new bytes");
        }
        void TearDown() override { setDeviceRoots({}); }

        static void write(const fs::path& path, const std::string& content)
        {
            std::ofstream(path, std::ios::binary) << content;
        }
        // Opening follows links, and a file that can't be opened gives an empty string.
        static std::string read(const fs::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            return { std::istreambuf_iterator<char>(in), {} };
        }

        kv::test::TemporaryFolder folder_ { "kv-file-copy" };
        fs::path root_;
    };

    TEST_F(FileCopyTest, CopiesOrRefusesAndNeverLosesTheTarget)
    {
        enum class Target { missing, file, readOnly, folder, link };
        struct Case {
            const char* what;
            Target target;
            bool failIfExists;
            std::uint32_t error;
            std::string contentAfter; // of \Dir\Target.bin
        };
        const Case cases[] = {
            { "new file", Target::missing, true, errorSuccess, "new bytes" },
            { "replaced", Target::file, false, errorSuccess, "new bytes" },
            { "kept: fail if exists", Target::file, true, errorFileExists, "old bytes" },
            { "kept: read-only", Target::readOnly, false, errorAccessDenied, "old bytes" },
            { "a folder is never a target", Target::folder, false, errorAccessDenied, "" },
            { "a planted link is never followed", Target::link, false, errorFileNotFound, "elsewhere" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const fs::path target = root_ / "Dir" / "Target.bin";
            // For a link, remove_all deletes the link and not the file it points to, so each round
            // starts without a target.
            fs::remove_all(target);
            write(root_ / "Elsewhere.bin", "elsewhere");
            switch (c.target) {
            case Target::missing:
                break;
            case Target::file:
                write(target, "old bytes");
                break;
            case Target::readOnly:
                write(target, "old bytes");
                ASSERT_TRUE(setFileAttributes(u"\\Dir\\Target.bin", attributeReadOnly));
                break;
            case Target::folder:
                fs::create_directory(target);
                break;
            case Target::link:
                fs::create_symlink(root_ / "Elsewhere.bin", target);
                break;
            }
            // The letter case differs from the names on disk (Source.bin, Dir), so the lookup has
            // to ignore it for the copy to succeed.
            EXPECT_EQ(copyFile(u"\\source.BIN", u"\\dir\\Target.bin", c.failIfExists), c.error);
            // A folder has no content to read; the entry count below shows that it is still there.
            if (c.target != Target::folder) {
                // In the link case this reads through the link: "elsewhere" means it was left
                // alone, while "new bytes" would mean the copy was written through it or took its
                // place.
                EXPECT_EQ(read(target), c.contentAfter);
            }
            EXPECT_EQ(read(root_ / "Elsewhere.bin"), "elsewhere");
            // The target is the one entry expected, whether it was there before or the copy made
            // it; a forgotten temporary would make the count 2.
            EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "Dir"), {}), 1) << "no temporary is left";
            // The attribute is cleared before the next round deletes the target.
            if (c.target == Target::readOnly) {
                ASSERT_TRUE(setFileAttributes(u"\\Dir\\Target.bin", 0));
            }
        }
    }

    TEST_F(FileCopyTest, AMissingSourceOrFolderCopiesNothing)
    {
        fs::create_directory(root_ / "Folder");
        fs::create_symlink(root_ / "Source.bin", root_ / "Link.bin");
        EXPECT_EQ(copyFile(u"\\Missing.bin", u"\\Dir\\a.bin", false), errorFileNotFound);
        EXPECT_EQ(copyFile(u"\\Folder", u"\\Dir\\a.bin", false), errorFileNotFound);
        // The link leads to a readable file within the root, yet it must be refused with the same
        // error as a missing source.
        EXPECT_EQ(copyFile(u"\\Link.bin", u"\\Dir\\a.bin", false), errorFileNotFound);
        EXPECT_EQ(copyFile(u"\\Source.bin", u"\\NoFolder\\a.bin", false), errorFileNotFound);
        // Not even an empty or partial a.bin may remain after the refusals.
        EXPECT_TRUE(fs::is_empty(root_ / "Dir"));
    }

    TEST_F(FileCopyTest, TheCopyKeepsPermissionBitsAndLastWriteTime)
    {
        const fs::path source = root_ / "Program.exe";
        write(source, "program");
        fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        // Going back a day keeps a copy stamped with the current time from passing by chance. The
        // time is set after the content and the permissions, since a later write would change it
        // again.
        const auto written = fs::last_write_time(source) - std::chrono::hours(24);
        fs::last_write_time(source, written);
        ASSERT_EQ(copyFile(u"\\Program.exe", u"\\Dir\\Program.exe", true), errorSuccess);
        const fs::path copy = root_ / "Dir" / "Program.exe";
        EXPECT_EQ(read(copy), "program");
        // The owner's execute bit is the telling part: a copy created with read and write only
        // would differ here.
        EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions());
        EXPECT_EQ(fs::last_write_time(copy), written);
        EXPECT_EQ(fileAttributes(u"\\Dir\\Program.exe"), std::uint32_t(attributeNormal)) << "not hidden";
    }

} // namespace
} // namespace kv::kernel
