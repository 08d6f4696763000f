/*
 * Checks the device file layer against a real folder tree on the host. A test sets up or changes
 * host files directly, calls the layer with device paths such as \Windows\x, and then looks at the
 * result both through the layer and behind its back. The roots and the table of open streams are
 * shared by the whole process, so the fixture sets the roots before a test, and closes the streams
 * and clears the roots after it. The tests go from path resolution through attributes, folder
 * operations and searches to streams, including closing them while another thread reads.
 */
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FolderIndex.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace kv::kernel {
namespace {

    namespace fs = std::filesystem;

    // A throw-away device: root/ and card/ under a fresh temporary folder.
    class DeviceFilesTest : public ::testing::Test {
    protected:
        // Creates the smallest tree that the tests rely on and points the layer at it last, when
        // both roots exist. A failed assertion here keeps the test body from running against an
        // unset root.
        void SetUp() override
        {
            ASSERT_FALSE(folder_.path().empty());
            base_ = folder_.path();
            root_ = base_ / "root";
            card_ = base_ / "card";
            fs::create_directories(root_ / "Windows");
            fs::create_directories(card_ / "Photos");
            setDeviceRoots({ root_, card_ });
        }

        // Streams are closed first, while their files are still there. Clearing the roots keeps a
        // later test from reaching into this test's folder.
        void TearDown() override
        {
            closeAllStreams();
            setDeviceRoots({});
        }

        // Writes straight to the host, past the layer under test. It creates missing parent
        // folders and replaces existing content, so a test can call it again to reset a file.
        static void writeHost(const fs::path& path, const std::string& content)
        {
            fs::create_directories(path.parent_path());
            // The stream is a temporary that is closed at the end of the statement, so the content
            // is in the file before the next line looks at it.
            std::ofstream(path, std::ios::binary) << content;
        }

        // Returns the bytes on the host as they are. A file that cannot be opened gives an empty
        // string, the same as an empty file.
        static std::string readHost(const fs::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            return { std::istreambuf_iterator<char>(in), {} };
        }

        kv::test::TemporaryFolder folder_ { "kv-device-files" };
        fs::path base_;
        fs::path root_;
        fs::path card_;
    };

    TEST_F(DeviceFilesTest, ResolvesInsideTheRootsCaseInsensitively)
    {
        writeHost(root_ / "Windows" / "Config.bin", "x");
        writeHost(root_ / "My Documents" / "Note.TXT", "x");
        writeHost(card_ / "Photos" / "a.jpg", "x");

        struct Case {
            std::u16string_view device;
            fs::path expected; // relative to base_
        };
        // The parts of a path that exist come back in the host's spelling, and a missing part
        // keeps the spelling that was asked for: \WINDOWS\New File.txt gives root/Windows/New
        // File.txt. The prefix \Storage Card leads to the card folder, which lies beside the root
        // on the host and not inside it.
        const Case cases[] = {
            { u"\\", "root" },
            { u"\\Windows\\Config.bin", "root/Windows/Config.bin" },
            { u"\\windows\\CONFIG.BIN", "root/Windows/Config.bin" },
            { u"\\my documents\\note.txt", "root/My Documents/Note.TXT" },
            { u"\\WINDOWS\\New File.txt", "root/Windows/New File.txt" },
            { u"\\Missing\\Deeper\\x", "root/Missing/Deeper/x" },
            { u"\\Windows\\", "root/Windows" },
            { u"\\Storage Card", "card" },
            { u"\\storage card\\PHOTOS\\A.JPG", "card/Photos/a.jpg" },
        };
        for (const auto& c : cases) {
            const auto resolved = resolveDevicePath(c.device);
            ASSERT_TRUE(resolved) << toUtf8(c.device);
            // Both sides are normalised, so doubled separators or dots in the joined path make no
            // difference.
            EXPECT_EQ(fs::path(*resolved).lexically_normal(), (base_ / c.expected).lexically_normal())
                << toUtf8(c.device);
        }
    }

    // A folder's index answers lookups of missing spellings during a batch; whatever changes the
    // folder behind its back must show in the next lookup as it would in a scan.
    TEST_F(DeviceFilesTest, FolderIndexesSeeChangesMadeBehindTheirBack)
    {
        struct Case {
            const char* change;
            // Receives the host path of root/Big. The cases that change something else take root_
            // from the fixture.
            std::function<void(const fs::path& folder)> apply;
            std::u16string_view device;
            std::optional<fs::path> expected; // relative to base_; nullopt: refused
        };
        // The expected path shows whether the index noticed the change. After the deletion the
        // answer is OLD.TXT as asked for, because no file is left to lend its spelling; a stale
        // index would still answer Old.txt.
        const Case cases[] = {
            { "file created in another spelling", [](const fs::path& f) { writeHost(f / "new.txt", "x"); },
                u"\\Big\\NEW.TXT", "root/Big/new.txt" },
            { "file deleted", [](const fs::path& f) { fs::remove(f / "Old.txt"); }, u"\\Big\\OLD.TXT",
                "root/Big/OLD.TXT" },
            { "file renamed", [](const fs::path& f) { fs::rename(f / "Old.txt", f / "Renamed.txt"); },
                u"\\Big\\RENAMED.TXT", "root/Big/Renamed.txt" },
            { "folder replaced by another",
                [](const fs::path& f) {
                    // The path stays the same but now names a different folder, so an index tied
                    // to the path alone would go on listing the old content.
                    fs::rename(f, f.parent_path() / "Gone");
                    writeHost(f / "Fresh.txt", "x");
                },
                u"\\Big\\FRESH.TXT", "root/Big/Fresh.txt" },
            { "parent renamed and recreated",
                [this](const fs::path&) {
                    // The change happens two levels above the file that is looked up, so checking
                    // the outermost root or the file name alone would miss it.
                    fs::rename(root_ / "Outer", root_ / "Gone");
                    writeHost(root_ / "Outer" / "Big" / "Other.txt", "x");
                },
                u"\\Outer\\Big\\OTHER.TXT", "root/Outer/Big/Other.txt" },
            { "symbolic link appears",
                [this](const fs::path& f) { fs::create_directory_symlink(root_ / "Windows", f / "Link"); },
                u"\\Big\\LINK\\x", std::nullopt },
        };
        for (const auto& c : cases) {
            // Clears what the case before left behind, including "Gone": renaming a folder onto
            // one that is not empty fails.
            for (const char* folder : { "Big", "Outer", "Gone" })
                fs::remove_all(root_ / folder);
            writeHost(root_ / "Big" / "Old.txt", "x");
            writeHost(root_ / "Outer" / "Big" / "Old.txt", "x");
            // Made anew for each case and ended with it, so no index built for an earlier tree can
            // answer here.
            FolderIndexScope scope;
            // The first miss indexes the folders; the second lookup is answered by the index.
            ASSERT_EQ(resolveDevicePath(u"\\Big\\Missing.txt"), root_ / "Big" / "Missing.txt") << c.change;
            ASSERT_EQ(
                resolveDevicePath(u"\\OUTER\\Big\\Missing.txt"), root_ / "Outer" / "Big" / "Missing.txt")
                << c.change;
            // Confirms that the index knows Old.txt under its real spelling before the change,
            // which is what makes a stale answer possible at all.
            ASSERT_EQ(resolveDevicePath(u"\\big\\old.TXT"), root_ / "Big" / "Old.txt") << c.change;
            c.apply(root_ / "Big");
            const auto resolved = resolveDevicePath(c.device);
            if (!c.expected) {
                // A symbolic link is refused even though it appeared after the folder was indexed
                // and its target lies inside the root.
                EXPECT_FALSE(resolved) << c.change;
                continue;
            }
            ASSERT_TRUE(resolved) << c.change;
            EXPECT_EQ(*resolved, base_ / *c.expected) << c.change;
        }
    }

    TEST_F(DeviceFilesTest, RefusesPathsThatCouldLeaveTheRoot)
    {
        writeHost(base_ / "outside" / "secret", "x");
        // This link leads out of the root. The one made two lines below stays inside it, yet both
        // have to be refused: the rule is against links as such, not against where they lead.
        fs::create_directory_symlink(base_ / "outside", root_ / "Link");
        writeHost(root_ / "Windows" / "Real.bin", "x");
        fs::create_symlink(root_ / "Windows" / "Real.bin", root_ / "Windows" / "Alias.bin");

        // Counts include the leading backslash: tooLong has exactly maxPathUnits units and is
        // refused, longest has one fewer and is accepted. The pair pins down the limit from both
        // sides.
        const std::u16string tooLong = u"\\" + std::u16string(maxPathUnits - 1, u'a');
        const std::u16string longest = u"\\" + std::u16string(maxPathUnits - 2, u'a');
        // The explicit length of 11 covers 8 units for \Windows, the nul, and 2 more. Without it
        // the string would end at the nul and be a valid path.
        const std::u16string withNul(u"\\Windows\0\\x", 11);

        // Covers the ways a path can fail: empty, not starting with a backslash, forward slashes,
        // dot parts even where they stay inside the root, links in either spelling, wildcards, a
        // colon, a nul and excess length.
        const std::u16string_view refused[] = {
            u"",
            u"Windows\\Config.bin",
            u"/etc/passwd",
            u"\\..\\outside\\secret",
            u"\\Windows\\..\\..\\outside\\secret",
            u"\\Windows\\.\\Real.bin",
            u"\\Windows/../../outside",
            u"\\Link\\secret",
            u"\\link\\SECRET",
            u"\\Windows\\Alias.bin",
            u"\\Windows\\a*b",
            u"\\c:\\x",
            withNul,
            tooLong,
        };
        for (const auto path : refused) {
            EXPECT_FALSE(resolveDevicePath(path)) << toUtf8(path);
            // Opening must refuse the same paths as resolving, so that no stream gets around the
            // check.
            EXPECT_FALSE(Stream::open(path, "rb")) << toUtf8(path);
        }
        // Resolving does not need the file to exist, so a missing name of the longest length is
        // still accepted.
        EXPECT_TRUE(resolveDevicePath(longest));
        EXPECT_FALSE(fileExists(u"\\Link"));
    }

    TEST_F(DeviceFilesTest, StorageCardIsRefusedWithoutACardAndRootsFallBackToTheEnvironment)
    {
        setDeviceRoots({ root_, {} });
        EXPECT_FALSE(resolveDevicePath(u"\\Storage Card\\x"));

        // Empty roots make the layer look at the environment. The two folders are swapped there,
        // so a right answer can come just from the variables and not from roots that were set
        // earlier.
        setDeviceRoots({});
        ::setenv(deviceRootVariable, card_.c_str(), 1);
        ::setenv(storageCardVariable, root_.c_str(), 1);
        EXPECT_EQ(resolveDevicePath(u"\\Photos"), card_ / "Photos");
        EXPECT_EQ(resolveDevicePath(u"\\Storage Card\\Windows"), root_ / "Windows");
        ::unsetenv(deviceRootVariable);
        ::unsetenv(storageCardVariable);
        // With the variables gone the roots are gone too, which shows that the values read from
        // the environment were not kept.
        EXPECT_FALSE(deviceRoots());
        EXPECT_FALSE(resolveDevicePath(u"\\Windows"));
    }

    TEST_F(DeviceFilesTest, AttributesAreKeptAndEnforced)
    {
        writeHost(root_ / "Windows" / "Plain.txt", "abc");
        // A file without special attributes reports attributeNormal and not zero, and a missing
        // file reports no value at all.
        EXPECT_EQ(fileAttributes(u"\\Windows\\Plain.txt"), attributeNormal);
        EXPECT_EQ(fileAttributes(u"\\windows"), attributeDirectory);
        EXPECT_FALSE(fileAttributes(u"\\Windows\\Missing.txt"));

        // The attributes are set under one spelling and read under another, so they have to belong
        // to the file and not to the text of the path.
        ASSERT_TRUE(setFileAttributes(u"\\windows\\plain.txt", attributeHidden | attributeReadOnly));
        EXPECT_EQ(fileAttributes(u"\\Windows\\Plain.txt"), attributeHidden | attributeReadOnly);
        // Read-only blocks deletion and the modes that can write: replacing, updating and
        // appending. Reading stays allowed.
        EXPECT_FALSE(deleteFile(u"\\Windows\\Plain.txt"));
        EXPECT_FALSE(Stream::open(u"\\Windows\\Plain.txt", "wb"));
        EXPECT_FALSE(Stream::open(u"\\Windows\\Plain.txt", "r+"));
        EXPECT_FALSE(Stream::open(u"\\Windows\\Plain.txt", "ab"));
        EXPECT_TRUE(Stream::open(u"\\Windows\\Plain.txt", "rb"));
        // Opening with "wb" would empty the file, so the refusal has to come before the host file
        // is touched.
        EXPECT_EQ(readHost(root_ / "Windows" / "Plain.txt"), "abc");

        // Attributes travel with the file, as on the handheld.
        ASSERT_TRUE(moveFile(u"\\Windows\\Plain.txt", u"\\Windows\\Moved.txt"));
        EXPECT_EQ(fileAttributes(u"\\Windows\\Moved.txt"), attributeHidden | attributeReadOnly);

        // Setting attributeNormal takes hidden and read-only away again; without this step the
        // deletion below would be refused.
        ASSERT_TRUE(setFileAttributes(u"\\Windows\\Moved.txt", attributeNormal));
        EXPECT_EQ(fileAttributes(u"\\Windows\\Moved.txt"), attributeNormal);
        EXPECT_TRUE(deleteFile(u"\\Windows\\Moved.txt"));
        EXPECT_FALSE(fileExists(u"\\Windows\\Moved.txt"));

        EXPECT_TRUE(setFileAttributes(u"\\Windows", attributeHidden));
        // The caller passed just the hidden attribute. Being a folder is a fact of the item, so
        // the directory bit is reported as well.
        EXPECT_EQ(fileAttributes(u"\\Windows"), attributeDirectory | attributeHidden);
        EXPECT_FALSE(setFileAttributes(u"\\Nothing", attributeHidden));
    }

    TEST_F(DeviceFilesTest, FileAndFolderOperations)
    {
        writeHost(root_ / "Data" / "Old.bin", "old");
        writeHost(root_ / "Data" / "New.bin", "newer");

        EXPECT_EQ(fileSize(u"\\data\\new.bin"), 5u);
        EXPECT_FALSE(fileSize(u"\\Data\\None.bin"));
        EXPECT_TRUE(isDirectory(u"\\DATA"));
        EXPECT_FALSE(isDirectory(u"\\Data\\Old.bin"));

        EXPECT_FALSE(deleteFile(u"\\Data")) << "deleteFile is for files only";
        EXPECT_FALSE(removeDirectory(u"\\Data")) << "not empty";
        // The folder is made as Sub, refused as a duplicate under sub and removed as SUB, so the
        // three calls have to agree on the host's spelling.
        EXPECT_TRUE(createDirectory(u"\\Data\\Sub"));
        EXPECT_FALSE(createDirectory(u"\\Data\\sub")) << "exists under another spelling";
        EXPECT_TRUE(removeDirectory(u"\\data\\SUB"));

        // Replacing by rename keeps the host's existing spelling of the target.
        ASSERT_TRUE(moveFile(u"\\Data\\New.bin", u"\\data\\OLD.BIN"));
        // The target existed, so the move replaced its content and left no second file named
        // OLD.BIN beside it.
        EXPECT_EQ(readHost(root_ / "Data" / "Old.bin"), "newer");
        EXPECT_FALSE(fs::exists(root_ / "Data" / "New.bin"));
        // The source is gone after the first move, and moving a missing file has to fail.
        EXPECT_FALSE(moveFile(u"\\Data\\New.bin", u"\\Data\\Other.bin"));
    }

    TEST_F(DeviceFilesTest, FindFilesMatchesPatternsCaseInsensitivelyInNameOrder)
    {
        writeHost(root_ / "Dir" / "beta.txt", "12");
        writeHost(root_ / "Dir" / "Alpha.txt", "1");
        writeHost(root_ / "Dir" / "BETA2.txt", "");
        fs::create_directory(root_ / "Dir" / "Bin");
        // The link matches several of the patterns below, such as \dir\bEt* being followed by
        // \Dir\*, yet it must stay out of the results where its name fits.
        fs::create_symlink(root_ / "Dir" / "beta.txt", root_ / "Dir" / "bLink");
        ASSERT_TRUE(setFileAttributes(u"\\Dir\\beta.txt", attributeHidden));

        // Reduces the results to their names in the order found, so the comparisons below check
        // the order as well.
        const auto names = [](std::u16string_view pattern) {
            std::vector<std::u16string> found;
            for (const auto& entry : findFiles(pattern))
                found.push_back(entry.name);
            return found;
        };
        using Names = std::vector<std::u16string>;
        // Matching ignores case but the order does not: capitals sort before small letters, which
        // puts BETA2.txt and Bin ahead of beta.txt. The hidden file is listed, the symbolic link
        // is not.
        EXPECT_EQ(names(u"\\Dir\\*"), (Names { u"Alpha.txt", u"BETA2.txt", u"Bin", u"beta.txt" }));
        EXPECT_EQ(names(u"\\dir\\bEt*"), (Names { u"BETA2.txt", u"beta.txt" }));
        EXPECT_EQ(names(u"\\Dir\\zz*"), Names {});
        EXPECT_EQ(names(u"\\Dir\\BETA.TXT"), Names { u"beta.txt" }) << "a plain name finds its one item";
        EXPECT_EQ(names(u"\\Dir\\b?t*"), (Names { u"BETA2.txt", u"beta.txt" }));
        EXPECT_EQ(names(u"\\Dir\\*2.*"), Names { u"BETA2.txt" });
        EXPECT_EQ(names(u"\\Nowhere\\*"), Names {});

        // The card is a folder of the root, found under any spelling of its prefix.
        fs::create_directory(root_ / "STORAGE CARD");
        // The root now holds a real folder with the card's name in capitals. The search must give
        // one entry, the card under its own spelling, and not both.
        EXPECT_EQ(names(u"\\st*"), Names { u"Storage Card" });
        ASSERT_EQ(findFiles(u"\\s*").size(), 1u);
        // The temporary attribute beside the directory one sets the card apart from an ordinary
        // folder.
        EXPECT_EQ(findFiles(u"\\s*").front().attributes, attributeDirectory | attributeTemporary);
        EXPECT_EQ(names(u"\\Storage Card\\*"), Names { u"Photos" });
        // The same root without a card: the name stays reserved, so the real folder does not take
        // the card's place.
        setDeviceRoots({ root_, {} });
        EXPECT_EQ(names(u"\\st*"), Names {}) << "no card: the real folder is out of reach";
        EXPECT_FALSE(fileExists(u"\\Storage Card"));

        const auto entries = findFiles(u"\\Dir\\*");
        // The positions used below depend on the name order checked above: entry 2 is Bin and
        // entry 3 is beta.txt, whose content "12" has two bytes.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[2].attributes, attributeDirectory);
        EXPECT_EQ(entries[3].attributes, attributeHidden);
        EXPECT_EQ(entries[3].size, 2u);
    }

    TEST(NamePatternTest, MatchesAsTheHandheldsFindDoes)
    {
        struct Case {
            std::u16string_view name;
            std::u16string_view pattern;
            bool matches;
        };
        // A question mark needs exactly one character, so a?c does not match ac. For a*b*c against
        // abbbc the matcher has to let a star take further letters when the first b leads nowhere.
        // The pattern has to cover the whole name: *.b does not match a.b.c.
        const Case cases[] = {
            { u"Korvalo.lnk", u"Korvalo*.*", true },
            { u"korvalo idle.LNK", u"Korvalo*.*", true },
            { u"Korvalo", u"Korvalo*.*", true }, // a final .* takes a name without extension
            { u"MyKorvalo.lnk", u"Korvalo*.*", false },
            { u"Readme", u"*.*", true },
            { u"a.b.c", u"*.c", true },
            { u"a.b.c", u"*.b", false },
            { u"abc", u"a?c", true },
            { u"ac", u"a?c", false },
            { u"abbbc", u"a*b*c", true },
            { u"abbbd", u"a*b*c", false },
            { u"", u"*", true },
            { u"x", u"", false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(detail::matchesNamePattern(c.name, c.pattern), c.matches)
                << toUtf8(c.name) << " against " << toUtf8(c.pattern);
    }

    TEST_F(DeviceFilesTest, StreamModesBehaveLikeTheCLibrary)
    {
        writeHost(root_ / "f.bin", "abcdefgh");
        struct Case {
            const char* mode;
            std::string writes;
            std::string expected; // file content afterwards
            bool opens;
        };
        // Update modes overwrite in place: writing XY over abcdefgh leaves XYcdefgh, while "wb"
        // empties the file first and "ab" adds at the end. Text mode "rt", an unknown letter and
        // an empty mode are refused.
        const Case cases[] = {
            { "rb", "", "abcdefgh", true },
            { "wb", "xy", "xy", true },
            { "r+", "XY", "XYcdefgh", true },
            { "r+b", "XY", "XYcdefgh", true },
            { "ab", "XY", "abcdefghXY", true },
            { "rt", "", "abcdefgh", false },
            { "q", "", "abcdefgh", false },
            { "", "", "abcdefgh", false },
        };
        for (const auto& c : cases) {
            // Earlier modes change the file, so each case starts again from the same eight bytes.
            writeHost(root_ / "f.bin", "abcdefgh");
            auto stream = Stream::open(u"\\F.bin", c.mode);
            ASSERT_EQ(stream != nullptr, c.opens) << c.mode;
            if (stream) {
                // For "rb" the text to write is empty, so the expected count is zero and the check
                // holds for a stream that cannot write.
                EXPECT_EQ(stream->write(c.writes.data(), c.writes.size()), c.writes.size()) << c.mode;
                EXPECT_TRUE(stream->close()) << c.mode;
            }
            // Read after the close, when buffered bytes have reached the host. For a refused mode
            // it shows that the attempt left the file alone.
            EXPECT_EQ(readHost(root_ / "f.bin"), c.expected) << c.mode;
        }

        char byte = 0;
        auto readOnly = Stream::open(u"\\f.bin", "rb");
        EXPECT_EQ(readOnly->write("z", 1), 0u) << "a read stream does not write";
        auto writeOnly = Stream::open(u"\\f.bin", "ab");
        EXPECT_EQ(writeOnly->read(&byte, 1), 0u) << "a write stream does not read";
        EXPECT_EQ(writeOnly->write(nullptr, 0), 0u) << "an empty write needs no buffer";

        EXPECT_FALSE(Stream::open(u"\\Missing.bin", "rb"));
        EXPECT_FALSE(Stream::open(u"\\Missing.bin", "r+"));
        EXPECT_FALSE(Stream::open(u"\\Windows", "rb")) << "folders are not streams";
        // Opening for writing creates a missing file but not a missing folder.
        EXPECT_FALSE(Stream::open(u"\\No Folder\\x.bin", "wb"));
    }

    TEST_F(DeviceFilesTest, CreateHiddenNamesAFileThatIsAlreadyHidden)
    {
        auto fresh = Stream::createHidden(u"\\Windows\\out~tmp");
        ASSERT_TRUE(fresh);
        // Checked while the stream is still open and before the first write, so the file has to be
        // hidden from the start and not just after closing.
        EXPECT_EQ(fileAttributes(u"\\Windows\\out~tmp"), attributeHidden);
        ASSERT_EQ(fresh->write("data", 4), 4u);
        ASSERT_TRUE(fresh->close());
        EXPECT_EQ(readHost(root_ / "Windows" / "out~tmp"), "data");

        // A leftover of an earlier run is replaced, whatever its attributes, unless read-only.
        ASSERT_TRUE(setFileAttributes(u"\\Windows\\out~tmp", attributeNormal));
        // The other spelling must lead to the same file; a second file named OUT~TMP would leave
        // the old content in place and fail the next checks.
        auto again = Stream::createHidden(u"\\windows\\OUT~TMP");
        ASSERT_TRUE(again);
        ASSERT_TRUE(again->close());
        // Nothing was written to the new stream, so an empty file proves that the old content was
        // dropped.
        EXPECT_EQ(readHost(root_ / "Windows" / "out~tmp"), "");
        EXPECT_EQ(fileAttributes(u"\\Windows\\out~tmp"), attributeHidden);

        // Read-only protects the leftover here as it does for the write modes of open.
        ASSERT_TRUE(setFileAttributes(u"\\Windows\\out~tmp", attributeReadOnly));
        EXPECT_FALSE(Stream::createHidden(u"\\Windows\\out~tmp"));
        EXPECT_FALSE(Stream::createHidden(u"\\Windows"));
        EXPECT_FALSE(Stream::createHidden(u"\\No Folder\\x"));
        EXPECT_FALSE(Stream::createHidden(u"\\..\\x"));
    }

    TEST_F(DeviceFilesTest, MixedReadsWritesAndSeeksKeepOnePosition)
    {
        writeHost(root_ / "f.bin", "abcdefgh");
        auto stream = Stream::open(u"\\f.bin", "r+b");
        ASSERT_TRUE(stream);
        char head[3] {};
        ASSERT_EQ(stream->read(head, 3), 3u);
        EXPECT_EQ(stream->tell(), 3);
        // The stream has read ahead; the write must still land right after "abc".
        ASSERT_EQ(stream->write("XY", 2), 2u);
        // Three bytes read and two written make 5. Reads and writes share this one position, so
        // the next read continues at f.
        EXPECT_EQ(stream->tell(), 5);
        char tail[8] {};
        // Eight bytes are asked for and three are left. The short count is what sets the end mark
        // checked below.
        EXPECT_EQ(stream->read(tail, sizeof tail), 3u);
        EXPECT_EQ(std::string(tail, 3), "fgh");
        EXPECT_TRUE(stream->atEnd());

        // The file still has eight bytes, because the write replaced d and e, so two before the
        // end is position 6.
        ASSERT_TRUE(stream->seek(-2, Stream::Origin::end));
        EXPECT_FALSE(stream->atEnd()) << "seeking clears the end mark";
        EXPECT_EQ(stream->tell(), 6);
        ASSERT_TRUE(stream->seek(1, Stream::Origin::begin));
        // Relative to position 1, this gives 3.
        ASSERT_TRUE(stream->seek(2, Stream::Origin::current));
        EXPECT_EQ(stream->tell(), 3);
        // From position 3 this would lead to -7. A seek before the start is refused.
        EXPECT_FALSE(stream->seek(-10, Stream::Origin::current));
        ASSERT_TRUE(stream->close());
        EXPECT_EQ(readHost(root_ / "f.bin"), "abcXYfgh");
    }

    TEST_F(DeviceFilesTest, LargeFilesRoundTripThroughSmallAndLargeCalls)
    {
        // The size of 102407 bytes is not a multiple of the 16-byte reads below, which makes the
        // last of them a short one.
        std::string content(100 * 1024 + 7, '\0');
        // The pattern starts with 0, 16, 32, 49 and changes from byte to byte, so data that was
        // dropped, repeated or shifted shows in the comparison.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>((i * 131) >> 3);
        {
            auto out = Stream::open(u"\\big.bin", "wb");
            ASSERT_TRUE(out);
            std::size_t offset = 0;
            // The sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, 841 and so on, up to 9001 at most.
            // Small and large writes follow each other closely, so pieces have to keep their order
            // however they are buffered.
            for (std::size_t size = 1; offset < content.size(); size = size * 3 % 9001 + 1) {
                // Trims the last piece to what is left, so the loop ends exactly at the end of the
                // content.
                const std::size_t take = std::min(size, content.size() - offset);
                ASSERT_EQ(out->write(content.data() + offset, take), take);
                offset += take;
            }
            // The position counts the bytes handed to the stream, whether or not they have reached
            // the file yet.
            EXPECT_EQ(out->tell(), static_cast<std::int64_t>(content.size()));
            ASSERT_TRUE(out->sync());
        }
        EXPECT_EQ(readHost(root_ / "big.bin"), content);

        auto in = Stream::open(u"\\big.bin", "rb");
        ASSERT_TRUE(in);
        std::string back;
        char block[16];
        // Reading exactly to the end does not yet set the end mark; the next read does.
        while (!in->atEnd()) {
            // 6400 full blocks make 102400 bytes; the next read returns the remaining 7 and, being
            // short, sets the end mark that stops the loop.
            const std::size_t got = in->read(block, sizeof block);
            back.append(block, got);
        }
        EXPECT_EQ(back, content);
        std::string direct(content.size(), '\0');
        ASSERT_TRUE(in->seek(0, Stream::Origin::begin));
        // One call for the exact size reads to the last byte without asking for more, so the end
        // mark stays clear until the next read finds nothing.
        EXPECT_EQ(in->read(direct.data(), direct.size()), content.size());
        EXPECT_FALSE(in->atEnd());
        EXPECT_EQ(in->read(block, 1), 0u);
        EXPECT_TRUE(in->atEnd());
    }

    TEST_F(DeviceFilesTest, CloseAllStreamsClosesHeldAndLiveStreamsAndFlushesThem)
    {
        // Streams are counted for the whole process, so the test measures how far the number rises
        // from here.
        const std::size_t before = openStreamCount();
        writeHost(root_ / "Windows" / "Config.bin", std::string(20, 'k'));
        auto writer = Stream::open(u"\\out.bin", "wb");
        auto reader = Stream::open(u"\\Windows\\Config.bin", "rb");
        // Hands the stream over to be held, so that no variable here keeps it. It still has to be
        // closed with the others.
        holdStream(Stream::open(u"\\Windows\\Config.bin", "r+"));
        // The file does not exist, so open returns null. Holding null has to be harmless and add
        // nothing, which is why the count below rises by 3 and not by 4.
        holdStream(Stream::open(u"\\Windows\\Missing.bin", "r+"));
        ASSERT_TRUE(writer && reader);
        EXPECT_EQ(openStreamCount(), before + 3);
        ASSERT_EQ(writer->write("pending", 7), 7u);

        closeAllStreams();
        EXPECT_EQ(openStreamCount(), 0u);
        EXPECT_EQ(readHost(root_ / "out.bin"), "pending") << "buffered output is written on close";
        char byte = 0;
        // The objects outlive their closing. Their owners may go on calling them and get failure
        // values: zero bytes, position -1, or false from seek and from a second close.
        EXPECT_FALSE(writer->isOpen());
        EXPECT_EQ(writer->write("x", 1), 0u);
        EXPECT_EQ(reader->read(&byte, 1), 0u);
        EXPECT_EQ(reader->tell(), -1);
        EXPECT_FALSE(reader->seek(0, Stream::Origin::begin));
        EXPECT_FALSE(reader->close());

        auto again = Stream::open(u"\\out.bin", "rb");
        EXPECT_EQ(openStreamCount(), 1u);
        // Destroying the stream without calling close has to take it off the count as well.
        again.reset();
        EXPECT_EQ(openStreamCount(), 0u) << "a dropped stream leaves the table";
    }

    TEST_F(DeviceFilesTest, StreamDescriptorsAreNotInherited)
    {
        auto stream = Stream::open(u"\\inherit.bin", "wb");
        ASSERT_TRUE(stream);
        // The links under /proc/self/fd show resolved paths, so the expected path is resolved too,
        // in case the temporary folder is reached through a link.
        const fs::path host = fs::canonical(root_ / "inherit.bin");
        int found = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            // Entries in this folder can vanish while it is being read, for example the descriptor
            // of the listing itself. With an error code a failed read gives an empty path, which
            // is passed over, and no exception.
            std::error_code error;
            if (fs::read_symlink(entry.path(), error) != host)
                continue;
            // The entry's name is the descriptor number.
            const int fd = std::stoi(entry.path().filename().string());
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ++found;
        }
        // Without this count the test would pass even if the loop found no matching descriptor and
        // checked nothing.
        EXPECT_EQ(found, 1);
    }

    TEST_F(DeviceFilesTest, CloseAllStreamsIsSafeWhileOtherThreadsUseStreams)
    {
        // A file of 64 KiB takes 128 reads of 512 bytes, so a close from the main thread has a
        // good chance of landing in the middle of one.
        writeHost(root_ / "shared.bin", std::string(64 * 1024, 's'));
        std::atomic<bool> stop { false };
        std::thread worker([&] {
            char block[512];
            while (!stop) {
                auto stream = Stream::open(u"\\shared.bin", "rb");
                // A stream closed by the other thread returns zero, as at the end of the file, so
                // this loop ends either way. The worker then drops the stream and opens the next
                // one.
                while (stream && stream->read(block, sizeof block) > 0) { }
            }
        });
        for (int i = 0; i < 200; ++i)
            closeAllStreams();
        // Has to be set before the join, or the worker would loop on and the join would not
        // return.
        stop = true;
        worker.join();
        closeAllStreams();
        // The worker has ended and its last stream went with it, so a count above zero would mean
        // that opening and closing at the same time left an entry in the table.
        EXPECT_EQ(openStreamCount(), 0u);
    }

} // namespace
} // namespace kv::kernel
