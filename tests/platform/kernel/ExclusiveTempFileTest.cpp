/*
 * Exercises temporary files that are created inside an opened folder, written through their
 * descriptor, and then either moved to a final name or removed when their object goes away. The
 * fixture puts a file reading "outside" next to the working folder, so a write that escapes
 * through a link shows up as changed text. Most tests run open, create, write, moveTo, and reset
 * the object before looking at the disk, so its cleanup is part of what they check. The last test
 * drives the cleanup done by opening a folder, with a forked child as the folder's second user.
 */
#include "platform/kernel/ExclusiveTempFile.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::kernel {
namespace {

    namespace fs = std::filesystem;

    class ExclusiveTempFileTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs on paths
            // built from an empty base.
            ASSERT_FALSE(base_.path().empty());
            fs::create_directories(folderPath());
            // The stream is a temporary, so the text is flushed and closed by the end of this
            // statement.
            std::ofstream(outsidePath()) << "outside";
        }

        fs::path folderPath() const { return base_.path() / "folder"; }
        fs::path outsidePath() const { return base_.path() / "outside.txt"; }

        // A file that can't be opened reads as an empty string, so comparing with non-empty text
        // also catches a missing file.
        static std::string read(const fs::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            return { std::istreambuf_iterator<char>(in), {} };
        }

        // Writing by descriptor reaches the file that was created, even if its name has since been
        // given to something else. A failed assertion here returns only from this helper; the test
        // itself goes on.
        static void writeThrough(const ExclusiveTempFile& file, std::string_view text)
        {
            ASSERT_EQ(
                ::write(file.descriptor(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
        }

        std::set<std::string> folderNames() const
        {
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(folderPath()))
                names.insert(entry.path().filename().string());
            return names;
        }

        test::TemporaryFolder base_ { "kv-tempfile" };
    };

    TEST_F(ExclusiveTempFileTest, NamesAreFreshPrivateHiddenAndGoneUnlessMoved)
    {
        auto folder = OpenedFolder::open(folderPath());
        ASSERT_TRUE(folder);
        std::set<std::string> names;
        {
            // Both files must be alive together: the set drops duplicates, so a size of 2 proves
            // that two live files have different names.
            auto first = ExclusiveTempFile::create(folder);
            auto second = ExclusiveTempFile::create(folder);
            ASSERT_TRUE(first && second);
            names = { first->name(), second->name() };
            EXPECT_EQ(names.size(), 2u);
            EXPECT_EQ(folderNames(), names);
            for (const auto& name : names) {
                EXPECT_TRUE(name.starts_with(".")) << name;
                EXPECT_TRUE(ExclusiveTempFile::isTemporaryName(name));
                EXPECT_EQ(fs::status(folderPath() / name).permissions(),
                    fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(detail::hostAttributes(folderPath() / name), std::uint32_t(attributeHidden));
            }
        }
        // Neither file was moved, so leaving the scope above must have deleted both.
        EXPECT_TRUE(folderNames().empty());
    }

    // Whatever an attacker puts at the temporary name or the final name, nothing outside the
    // folder is written, and an existing final item is kept unless replacing was asked for.
    TEST_F(ExclusiveTempFileTest, PlantedLinksAndExistingTargetsAreNeverWrittenThrough)
    {
        struct Case {
            const char* protects;
            bool linkAtTemporaryName;
            bool linkAtFinalName;
            ExclusiveTempFile::Replace replace;
            ExclusiveTempFile::MoveResult expected;
        };
        using R = ExclusiveTempFile::Replace;
        using M = ExclusiveTempFile::MoveResult;
        const Case cases[] = {
            { "temporary name swapped for a link after creation", true, false, R::never, M::failed },
            { "final name is a link, no replacing", false, true, R::never, M::targetExists },
            { "final name is a link, replacing replaces the link only", false, true, R::allowed, M::moved },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            // Each case starts from an empty folder. The directory is deleted and made again, so
            // it also has to be opened again.
            fs::remove_all(folderPath());
            fs::create_directories(folderPath());
            auto folder = OpenedFolder::open(folderPath());
            auto file = ExclusiveTempFile::create(folder);
            ASSERT_TRUE(file);
            // The swap leaves the descriptor on the unlinked original. The text "secret" goes
            // there, and moveTo must report failed instead of moving the link that now bears the
            // name.
            if (c.linkAtTemporaryName) {
                fs::remove(folderPath() / file->name());
                fs::create_symlink(outsidePath(), folderPath() / file->name());
            }
            if (c.linkAtFinalName)
                fs::create_symlink(outsidePath(), folderPath() / "final.txt");
            writeThrough(*file, "secret");
            ASSERT_TRUE(file->sync());
            EXPECT_EQ(file->moveTo("final.txt", c.replace), c.expected);
            // Destroying the object first brings its own cleanup under the check that follows.
            file.reset();
            EXPECT_EQ(read(outsidePath()), "outside");
        }
    }

    TEST_F(ExclusiveTempFileTest, ExistingFileIsKeptWithoutReplacing)
    {
        std::ofstream(folderPath() / "final.txt") << "older";
        // The opened folder is a temporary that ends with this statement, so the file has to keep
        // what it needs for moveTo and for its removal.
        auto file = ExclusiveTempFile::create(OpenedFolder::open(folderPath()));
        ASSERT_TRUE(file);
        writeThrough(*file, "newer");
        EXPECT_EQ(file->moveTo("final.txt", ExclusiveTempFile::Replace::never),
            ExclusiveTempFile::MoveResult::targetExists);
        file.reset();
        EXPECT_EQ(read(folderPath() / "final.txt"), "older");
        // A single remaining name shows that the refused move left no temporary behind.
        EXPECT_EQ(folderNames(), std::set<std::string> { "final.txt" });
    }

    TEST_F(ExclusiveTempFileTest, LeftoversAreRemovedOnlyWhenNoOtherProcessWorksInTheFolder)
    {
        // Both leftover names have 16 hex digits after the prefix; ".kvtmp-user-file" shares only
        // the prefix, so matching by prefix alone would delete it.
        const std::string leftover = ".kvtmp-0123456789abcdef";
        const std::string linkLeftover = ".kvtmp-fedcba9876543210";
        const auto layOut = [&] {
            std::ofstream(folderPath() / leftover) << "partial plain text";
            if (!fs::is_symlink(folderPath() / linkLeftover))
                fs::create_symlink(outsidePath(), folderPath() / linkLeftover);
            std::ofstream(folderPath() / ".kvtmp-user-file") << "not ours";
        };
        // Another process holds the folder: its temporaries may be live and stay.
        int ready[2];
        // The child reports on the first pipe that it has the folder open, and waits on the second
        // until the parent lets it go.
        int release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        // The child keeps the folder open while it blocks in read. It leaves through _exit, so it
        // runs neither the rest of the test nor the fixture's destructors, which belong to the
        // parent.
        if (holder == 0) {
            auto held = OpenedFolder::open(folderPath());
            char byte = held ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'y');
        // The leftovers are laid out only after the child's open; earlier, that open would have
        // been the sole user and could have removed them itself.
        layOut();
        ASSERT_TRUE(OpenedFolder::open(folderPath()));
        EXPECT_TRUE(fs::exists(folderPath() / leftover));
        ASSERT_EQ(::write(release[1], &byte, 1), 1);
        int status = 0;
        // Waiting for the child's exit guarantees that its descriptors are closed; without it, the
        // next open could still find the folder in use.
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        for (int fd : { ready[0], ready[1], release[0], release[1] })
            ::close(fd);

        // Alone now: the abandoned file goes; the link and the user's look-alike stay.
        ASSERT_TRUE(OpenedFolder::open(folderPath()));
        EXPECT_EQ(folderNames(), (std::set<std::string> { ".kvtmp-user-file", linkLeftover }));
        EXPECT_EQ(read(outsidePath()), "outside");
    }

} // namespace
} // namespace kv::kernel
