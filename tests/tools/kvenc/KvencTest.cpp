// Runs the kvenc binary the way a script would: password on a descriptor, files in a folder.

#include "app/crypto/PiecePipeline.h"
#include "tests/harness/ImmutableFolder.h"
#include "tests/harness/ScratchMount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// Each test works in a folder of its own, made before it and removed after it. The helpers take
// names relative to that folder: write() returns the bytes it stored, run() starts the binary
// through a shell, and read() and contents() show what the run left behind.
class KvencTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time in
        // separate processes out of each other's folder.
        folder_ = fs::temp_directory_path()
            / ("kv-kvenc-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run may have left a folder under the same name, since process ids are reused;
        // its files would upset the exact listings from contents().
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Exit status of `kvenc ARGS` with `password` on descriptor 3.
    int run(const std::string& password, const std::string& arguments) const
    {
        // The password file lies beside the test folder, not in it, so contents() does not list it
        // even while kvenc runs.
        const fs::path passwordFile = folder_.parent_path() / (folder_.filename().string() + ".password");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell opens it.
        std::ofstream(passwordFile) << password << "\n";
        // The password travels through a file, so its bytes need no shell quoting, even when they
        // are not valid text. The arguments are pasted in as they are, so callers quote their
        // paths with path().
        const std::string command = std::string(KVENC_BINARY) + " --password-fd 3 " + arguments + " 3<'"
            + passwordFile.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        fs::remove(passwordFile);
        // A shell that did not exit normally gives -1, which equals no status the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Single quotes carry spaces through the shell, but a name that itself holds a single quote
    // would end the quoting early.
    std::string path(const std::string& name) const { return "'" + (folder_ / name).string() + "'"; }

    // The generator's sequence is fixed by the C++ standard, so the same seed and size give the
    // same bytes on every run. An existing file of that name is replaced, and the name may include
    // a subfolder that already exists.
    Bytes write(const std::string& name, std::size_t size, unsigned seed) const
    {
        std::mt19937 generator(seed);
        Bytes bytes(size);
        for (char& byte : bytes)
            byte = static_cast<char>(generator());
        std::ofstream(folder_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        return bytes;
    }
    // A file that cannot be opened reads as empty, so comparing it with non-empty expected bytes
    // fails the test.
    Bytes read(const std::string& name) const
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        return Bytes { std::istreambuf_iterator<char>(in), {} };
    }
    // Sorted because directory iteration has no set order. Subfolders appear by name only; their
    // files are not listed.
    std::vector<std::string> contents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(KvencTest, EncryptsAFolderAndDecryptsItBackOnlyWithThePassword)
{
    const Bytes small = write("notes.txt", 5, 1);
    // 300003 is odd, so the data cannot end on the boundary of an even-sized block, and the spaces
    // in the name test the quoting as well.
    const Bytes large = write("photo with spaces.jpg", 300 * 1000 + 3, 2);
    ASSERT_EQ(run("pässword", "encrypt " + path("notes.txt") + " " + path("photo with spaces.jpg")), 0);
    // Comparing the whole listing also proves that both plain files are gone and that no temporary
    // file stayed.
    EXPECT_EQ(contents(), (std::vector<std::string> { "notes.txt.kvenc", "photo with spaces.jpg.kvenc" }));
    // The encrypted form is 32 bytes longer than the plain one, here 5 + 32 = 37.
    EXPECT_EQ(fs::file_size(folder_ / "notes.txt.kvenc"), 5u + 32u);

    const Bytes encrypted = read("notes.txt.kvenc");
    // This password differs from the right one only in the case of its first letter, and the plain
    // name is given although only the encrypted file exists now.
    EXPECT_EQ(run("Pässword", "decrypt " + path("notes.txt")), 2);
    EXPECT_EQ(run("Pässword", "verify " + path("notes.txt")), 2);
    EXPECT_EQ(read("notes.txt.kvenc"), encrypted);
    EXPECT_EQ(run("pässword", "verify " + path("notes.txt.kvenc")), 0);

    // Either name of the file works for decryption.
    ASSERT_EQ(run("pässword", "decrypt " + path("notes.txt") + " " + path("photo with spaces.jpg.kvenc")), 0);
    EXPECT_EQ(contents(), (std::vector<std::string> { "notes.txt", "photo with spaces.jpg" }));
    EXPECT_EQ(read("notes.txt"), small);
    EXPECT_EQ(read("photo with spaces.jpg"), large);
}

TEST_F(KvencTest, DistinctExitStatusForEachFailure)
{
    write("short.kvenc", 10, 3);
    write("plain.txt", 100, 4);
    write("taken.txt", 100, 5);
    write("taken.txt.kvenc", 7, 6); // an older encrypted copy, say under another password
    fs::create_directories(folder_ / "locked");
    write("locked/plain.txt", 100, 7);
    // Made after the file inside has been written, and kept as a named object so that it lives
    // until the runs below are over.
    const kv::test::ImmutableFolder locked(folder_ / "locked"); // the output cannot be created
    fs::create_directory(folder_ / "folder");
    // Opening a FIFO that has no writer would normally block, so a kvenc that opened its input
    // before looking at its type would hang here.
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    // Creating a device node needs privilege; where that is lacking, the assertion ends the test
    // at this point.
    ASSERT_EQ(::mknod((folder_ / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
    struct Case {
        const char* name;
        std::string arguments;
        int status;
    };
    // The cases share one folder and run in order. "short" finds short.kvenc, whose 10 bytes are
    // fewer than the 32 that encryption adds. Decrypting "pipe" looks for pipe.kvenc, which does
    // not exist, hence 3 and not 8. Where the folder could not be locked, the write succeeds and 0
    // is expected.
    const Case cases[] = {
        { "missing file", "decrypt " + path("absent.txt"), 3 },
        { "missing plain file", "encrypt " + path("absent.txt"), 3 },
        { "too short", "decrypt " + path("short"), 4 },
        { "cannot write", "encrypt " + path("locked/plain.txt"), locked.isLocked() ? 5 : 0 },
        { "output name taken", "encrypt " + path("taken.txt"), 6 },
        { "a folder", "encrypt " + path("folder"), 8 },
        { "a FIFO", "encrypt " + path("pipe"), 8 },
        { "a device", "encrypt " + path("null"), 8 },
        { "a FIFO named encrypted", "decrypt " + path("pipe"), 3 },
        { "already encrypted", "encrypt " + path("short.kvenc"), 1 },
        { "unknown command", "scramble " + path("plain.txt"), 1 },
        { "keep outside decrypt", "encrypt --keep " + path("plain.txt"), 1 },
        { "no files", "encrypt", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("pw", c.arguments), c.status) << c.name;
    // The usage errors named this file and must have left it in place; a run that had encrypted it
    // would make read() return nothing.
    EXPECT_EQ(read("plain.txt").size(), 100u);
    EXPECT_EQ(read("taken.txt.kvenc").size(), 7u);
}

TEST_F(KvencTest, PasswordsMustBeUtf8TextOfBoundedLength)
{
    const Bytes plain = write("a.txt", 40, 8);
    struct Case {
        const char* name;
        std::string password;
        int status;
    };
    // The first three are not well-formed UTF-8: \xe4 has no continuation bytes after it, \x80 has
    // no lead byte, and \xed\xa0\x80 would encode U+D800. The last two stand on either side of the
    // limit, 1025 refused and 1024 accepted.
    const Case cases[] = {
        { "Latin-1 bytes, which would become U+FFFD", "p\xe4ssword", 1 },
        { "a lone continuation byte", "pass\x80", 1 },
        { "an encoded surrogate", "pass\xed\xa0\x80", 1 },
        { "longer than 1024 bytes", std::string(1025, 'x'), 1 },
        { "exactly 1024 bytes", std::string(1024, 'x'), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.password, "encrypt " + path("a.txt")), c.status) << c.name;
        // An accepted password encrypted the file and removed a.txt, so it is decrypted again
        // before the comparison, which then covers both outcomes: restored after success,
        // untouched after a refusal.
        if (c.status == 0) {
            ASSERT_EQ(run(c.password, "decrypt " + path("a.txt")), 0) << c.name;
        }
        EXPECT_EQ(read("a.txt"), plain) << c.name;
    }
}

// On a PC the names are the host's own: a name that differs only in case is another file.
TEST_F(KvencTest, HostNamesAreMatchedExactly)
{
    const Bytes note = write("note.txt", 30, 9);
    ASSERT_EQ(run("pw", "encrypt " + path("note.txt")), 0);
    // Written only after note.txt has been encrypted away. If case were ignored, this file would
    // count as the taken output name and the decryption below would be refused.
    const Bytes unrelated = write("NOTE.TXT", 20, 10);
    ASSERT_EQ(run("pw", "decrypt " + path("note.txt.kvenc")), 0);
    EXPECT_EQ(read("note.txt"), note);
    EXPECT_EQ(read("NOTE.TXT"), unrelated);
    // Two names differing only in case exist by now, and neither may stand in for this third
    // spelling.
    EXPECT_EQ(run("pw", "encrypt " + path("Note.txt")), 3);
}

TEST_F(KvencTest, DecryptKeepLeavesTheEncryptedFileAndANewerPlainFileIsNeverReplaced)
{
    const Bytes plain = write("a.txt", 500, 11);
    ASSERT_EQ(run("pw", "encrypt " + path("a.txt")), 0);
    const Bytes encrypted = read("a.txt.kvenc");
    ASSERT_EQ(run("pw", "decrypt --keep " + path("a.txt")), 0);
    EXPECT_EQ(read("a.txt"), plain);
    EXPECT_EQ(read("a.txt.kvenc"), encrypted);

    // Replaces the decrypted file with other content of another length, so an overwrite by the
    // next run could not go unnoticed.
    const Bytes newer = write("a.txt", 600, 12);
    EXPECT_EQ(run("pw", "decrypt " + path("a.txt")), 6);
    EXPECT_EQ(read("a.txt"), newer);
    EXPECT_EQ(read("a.txt.kvenc"), encrypted);
}

// ramfs, like many memory sticks, has no user extended attributes (no hidden mark) and kvenc
// must still work there with the same safety: leftovers of a killed run go with the next run.
// It takes no direct writes either: the long file's pieces then go through the page cache.
TEST_F(KvencTest, WorksOnAFileSystemWithoutExtendedAttributes)
{
    const kv::test::ScratchMount stick(folder_ / "stick", "ramfs", "");
    if (!stick.isMounted())
        GTEST_SKIP() << stick.reason();
    // Proves that the mount really refuses user attributes; if it took them, the rest would not
    // test what the name promises.
    ASSERT_NE(::setxattr((folder_ / "stick").c_str(), "user.probe", "x", 1, 0), 0);
    std::ofstream(folder_ / "stick" / ".kvtmp-0123456789abcdef") << "partial plain text of a killed run";
    // The size follows the pipeline's own constant, so the file stays at twice that threshold if
    // the constant changes.
    const Bytes plain = write("stick/a.txt", 2 * kv::overlapFrom, 13);
    const auto stickNames = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / "stick"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(run("pw", "encrypt " + path("stick/a.txt")), 0);
    // The listing holds just the output, so the planted leftover was removed by this run.
    EXPECT_EQ(stickNames(), std::vector<std::string> { "a.txt.kvenc" });
    ASSERT_EQ(run("pw", "decrypt " + path("stick/a.txt")), 0);
    EXPECT_EQ(stickNames(), std::vector<std::string> { "a.txt" });
    EXPECT_EQ(read("stick/a.txt"), plain);
}

TEST_F(KvencTest, DigestFileMatchesTheHandheldsAndOpensFiles)
{
    ASSERT_EQ(run("1234", "digest " + path("Config.bin")), 0);
    std::ifstream shipped(std::string(KV_SOURCE_DIR) + "/package/config.bin", std::ios::binary);
    EXPECT_EQ(read("Config.bin"), (Bytes { std::istreambuf_iterator<char>(shipped), {} }));

    const Bytes plain = write("a.txt", 40, 5);
    ASSERT_EQ(run("1234", "encrypt " + path("a.txt")), 0);
    // Built by hand because run() always passes a password; here the digest file alone has to open
    // the file.
    const std::string withDigest = std::string(KVENC_BINARY) + " --digest-file " + path("Config.bin")
        + " decrypt " + path("a.txt") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(withDigest.c_str()), 0);
    EXPECT_EQ(read("a.txt"), plain);
}

// The digest file is written through an exclusive temporary file: a link planted at its name
// is not written through, and a read-only digest file is kept.
TEST_F(KvencTest, DigestNeverWritesThroughALinkNorOverAReadOnlyFile)
{
    // The link's target lies outside the test folder, so the listing below does not show it and
    // TearDown does not remove it.
    const fs::path outside = folder_.parent_path() / (folder_.filename().string() + ".outside");
    std::ofstream(outside) << "outside";
    fs::create_symlink(outside, folder_ / "Linked.bin");
    std::ofstream(folder_ / "ReadOnly.bin") << "old digest";
    // Mode bits alone do not stop root from writing, so when the test runs as root the refusal has
    // to come from kvenc itself.
    fs::permissions(folder_ / "ReadOnly.bin", fs::perms::owner_read);
    EXPECT_EQ(run("1234", "digest " + path("Linked.bin")), 5);
    EXPECT_EQ(run("1234", "digest " + path("ReadOnly.bin")), 5);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
    EXPECT_EQ(read("ReadOnly.bin"), (Bytes { 'o', 'l', 'd', ' ', 'd', 'i', 'g', 'e', 's', 't' }));
    EXPECT_EQ(contents(), (std::vector<std::string> { "Linked.bin", "ReadOnly.bin" }));
    fs::remove(outside);
}

} // namespace
