/*
 * Exercises PasswordStore from the digest computation through to the file that holds it.
 * writeDigest stores the twenty bytes of computeDigest in \Windows\Config.bin, readDigest fetches
 * them, and verifyPassword accepts just the password they belong to. The fixture points the device
 * root at a private host folder, so the tests can prepare and inspect that file directly with host
 * calls. Device roots and open streams are process-wide state, so the roots must be set before the
 * store touches a file, and the streams closed before the folder goes away.
 */
#include "app/settings/PasswordStore.h"

#include "app/settings/Sha1.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/ImmutableFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kv {
namespace {

    namespace fs = std::filesystem;
    using Bytes = std::vector<std::uint8_t>;

    // Lays the five result words out high byte first, the usual order of a SHA-1 digest: the word
    // 0xA9993E36 becomes A9 99 3E 36. computeDigest is compared against this order.
    Bytes standardSha1(const Bytes& message)
    {
        Sha1 sha;
        sha.update(message);
        const auto words = *sha.result();
        Bytes digest;
        for (const std::uint32_t word : words) {
            for (int shift = 24; shift >= 0; shift -= 8)
                digest.push_back(static_cast<std::uint8_t>(word >> shift));
        }
        return digest;
    }

    TEST(ComputeDigest, HashesCodeUnitsLowByteFirstWithTerminatorAndReversesEachWord)
    {
        struct Case {
            std::u16string password;
            Bytes hashedBytes; // 2n + 2 bytes
        };
        // The empty password still hashes the two terminator bytes, not an empty message. "1234"
        // gives 2 × 4 + 2 = 10 bytes, and U+20AC goes in as AC 20.
        const Case cases[] = {
            { u"", { 0, 0 } },
            { u"1234", { '1', 0, '2', 0, '3', 0, '4', 0, 0, 0 } },
            { u"\u00e9\u20ac", { 0xE9, 0x00, 0xAC, 0x20, 0, 0 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.password.size()) + " code units");
            const Bytes standard = standardSha1(c.hashedBytes);
            const Digest digest = PasswordStore::computeDigest(c.password);
            // Within each word the bytes run backwards: digest byte 0 is standard byte 3, and
            // digest byte 4 is standard byte 7.
            for (std::size_t word = 0; word < 5; ++word) {
                for (std::size_t b = 0; b < 4; ++b)
                    EXPECT_EQ(digest[4 * word + b], standard[4 * word + 3 - b]) << "byte " << 4 * word + b;
            }
        }
        // Pinned: the factory password's stored bytes.
        const Digest factory = PasswordStore::computeDigest(u"1234");
        // The loop above gets its expected values from the same Sha1 class, so an error there
        // could cancel out. These fixed bytes do not depend on it, and digest files already stored
        // stay valid only while they hold.
        const Digest expected = { 0x72, 0x0a, 0x98, 0x4c, 0xed, 0x75, 0xfe, 0x7e, 0xad, 0x81, 0x60, 0x5a,
            0xae, 0xc6, 0x95, 0x79, 0xeb, 0xb5, 0x90, 0x89 };
        EXPECT_EQ(factory, expected);
    }

    TEST(ComputeDigest, DependsOnEveryCharacterAndOnCase)
    {
        const Digest base = PasswordStore::computeDigest(u"Secret");
        EXPECT_EQ(PasswordStore::computeDigest(u"Secret"), base);
        // The variants differ by case, by the last letter, by a trailing space and by a missing
        // letter, so trimming or case folding would show up here.
        for (const std::u16string_view other : { u"secret", u"SECRET", u"Secreu", u"Secret ", u"Secre" })
            EXPECT_NE(PasswordStore::computeDigest(other), base);
    }

    // Gives each test its own device root with an empty Windows folder, and helpers that reach the
    // digest file on the host without going through the store.
    class PasswordStoreTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The process id and the test name keep tests that run in parallel processes out of
            // each other's folder.
            root_ = fs::temp_directory_path()
                / ("kv-passwordstore-" + std::to_string(::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // An earlier run that ended early may have left a folder under the same name, since
            // process ids are reused.
            fs::remove_all(root_);
            // The store does not create the Windows folder itself, as the end of
            // FailedWriteKeepsTheOldDigest shows, so it has to exist beforehand.
            fs::create_directories(root_ / "Windows");
            kernel::setDeviceRoots({ root_, {} });
        }
        void TearDown() override
        {
            // Streams opened by holdDigestFile stay open until this call, so it comes before the
            // folder is deleted.
            kernel::closeAllStreams();
            fs::remove_all(root_);
        }

        fs::path digestFile() const { return root_ / "Windows" / "Config.bin"; }
        void writeDigestFile(const Bytes& bytes) const
        {
            std::ofstream out(digestFile(), std::ios::binary | std::ios::trunc);
            out.write(
                reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // A missing file yields an empty vector, just as an empty file does.
        Bytes readDigestFile() const
        {
            std::ifstream in(digestFile(), std::ios::binary);
            return Bytes { std::istreambuf_iterator<char>(in), {} };
        }
        std::vector<std::string> windowsFolder() const
        {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(root_ / "Windows"))
                names.push_back(entry.path().filename().string());
            return names;
        }

        fs::path root_;
        // A member, so that a lock taken inside a prepare() lambda outlasts the lambda and still
        // holds during the write under test.
        std::unique_ptr<test::ImmutableFolder> locked_;
    };

    TEST_F(PasswordStoreTest, WrittenPasswordVerifiesAndNothingElseDoes)
    {
        ASSERT_TRUE(PasswordStore::writeDigest(u"Open Sesame"));
        const Digest digest = PasswordStore::computeDigest(u"Open Sesame");
        EXPECT_EQ(readDigestFile(), Bytes(digest.begin(), digest.end()));
        EXPECT_EQ(windowsFolder(), std::vector<std::string> { "Config.bin" });

        EXPECT_TRUE(PasswordStore::verifyPassword(u"Open Sesame"));
        for (const std::u16string_view wrong : { u"open sesame", u"OPEN SESAME", u"", u"Open Sesame!" })
            EXPECT_FALSE(PasswordStore::verifyPassword(wrong));

        // A second write replaces the first, so the earlier password stops working.
        ASSERT_TRUE(PasswordStore::writeDigest(u"next"));
        EXPECT_TRUE(PasswordStore::verifyPassword(u"next"));
        EXPECT_FALSE(PasswordStore::verifyPassword(u"Open Sesame"));
    }

    TEST_F(PasswordStoreTest, ReadDigestTellsWhetherTwentyBytesWereRead)
    {
        const Digest digest = PasswordStore::computeDigest(u"pin");
        // The digest followed by five bytes of 1: the surplus must be ignored, not treated as a
        // damaged file.
        Bytes longer(digest.size() + 5, 1);
        std::copy(digest.begin(), digest.end(), longer.begin());

        struct Case {
            const char* name;
            std::optional<Bytes> file; // nullopt: no file
            bool read;
            bool pinVerifies;
        };
        const Case cases[] = {
            { "missing", std::nullopt, false, false },
            { "empty", Bytes {}, false, false },
            { "19 bytes", Bytes(digest.begin(), digest.end() - 1), false, false },
            { "20 bytes", Bytes(digest.begin(), digest.end()), true, true },
            { "25 bytes", longer, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Removing a file that is not there is no error, so this also works in the first
            // round, and it keeps one case's file from reaching the next.
            fs::remove(digestFile());
            if (c.file)
                writeDigestFile(*c.file);
            Digest out;
            // The filler makes a partial result visible. With 19 bytes in the file, readDigest
            // must return false and leave all twenty bytes of the output at 0xEE.
            out.fill(0xEE);
            const Digest untouched = out;
            EXPECT_EQ(PasswordStore::readDigest(out), c.read);
            EXPECT_EQ(out, c.read ? digest : untouched);
            EXPECT_EQ(PasswordStore::verifyPassword(u"pin"), c.pinVerifies);
        }
    }

    TEST_F(PasswordStoreTest, FailedWriteKeepsTheOldDigest)
    {
        struct Case {
            const char* protects;
            std::function<bool()> prepare; // false: the case cannot be set up here
        };
        // Each case blocks the write in a different way: through the device attribute, through the
        // host file's permissions, and through the folder. The lambdas capture the fixture and run
        // later, after the old digest has been written.
        const Case cases[] = {
            { "a read-only digest file",
                [this] {
                    return kernel::setFileAttributes(u"\\Windows\\Config.bin", kernel::attributeReadOnly);
                } },
            { "a host file without write permission",
                [this] {
                    // POSIX rename() ignores the permission bits of the file it replaces, so a
                    // write that swapped in a new file without looking at them would succeed here.
                    fs::permissions(digestFile(), fs::perms::owner_read);
                    return true;
                } },
            { "a folder that takes no new file",
                [this] {
                    locked_ = std::make_unique<test::ImmutableFolder>(root_ / "Windows");
                    return locked_->isLocked();
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            // Written before the protection is applied, so every round has an old digest to lose.
            ASSERT_TRUE(PasswordStore::writeDigest(u"old"));
            // A host may be unable to lock the folder; the case is then skipped rather than
            // failed.
            if (!c.prepare())
                continue;
            EXPECT_FALSE(PasswordStore::writeDigest(u"new"));
            EXPECT_TRUE(PasswordStore::verifyPassword(u"old"));
            // All three protections are lifted, not just the one this case used, so that the next
            // round can write "old" again.
            locked_.reset();
            fs::permissions(digestFile(), fs::perms::owner_read | fs::perms::owner_write);
            ASSERT_TRUE(kernel::setFileAttributes(u"\\Windows\\Config.bin", 0));
            // The digest file must be the folder's only entry: a failed write may not leave a
            // temporary file behind.
            EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(root_ / "Windows"), {}),
                std::vector<fs::path> { digestFile() });
        }

        // With the folder gone the write fails and must not bring the folder back.
        fs::remove_all(root_ / "Windows");
        EXPECT_FALSE(PasswordStore::writeDigest(u"new"));
        EXPECT_FALSE(fs::exists(root_ / "Windows"));
    }

    TEST_F(PasswordStoreTest, HoldOpensOneStreamPerCallOnlyWhenTheFileExists)
    {
        PasswordStore::holdDigestFile();
        EXPECT_EQ(kernel::openStreamCount(), 0u);
        EXPECT_FALSE(fs::exists(digestFile())); // "r+" never creates

        ASSERT_TRUE(PasswordStore::writeDigest(u"x"));
        // Each call opens a stream of its own, so two calls leave two open; holding is not
        // idempotent.
        PasswordStore::holdDigestFile();
        PasswordStore::holdDigestFile();
        EXPECT_EQ(kernel::openStreamCount(), 2u);
        EXPECT_TRUE(PasswordStore::verifyPassword(u"x")); // held streams do not get in the way
        kernel::closeAllStreams();
        EXPECT_EQ(kernel::openStreamCount(), 0u);
        // The file still has the exact digest after being held and released, so opening it neither
        // truncates nor changes it.
        const Digest digest = PasswordStore::computeDigest(u"x");
        EXPECT_EQ(readDigestFile(), Bytes(digest.begin(), digest.end()));
    }

} // namespace
} // namespace kv
