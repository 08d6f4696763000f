/*
 * Encrypts and decrypts real files in a scratch folder, then inspects that folder on the host to
 * see exactly which files and bytes are left. The fixture maps the device root to a host folder of
 * its own, so a test writes a name on the host side and hands the matching device path to the
 * cipher. Both encryptFile and decryptFile take the plain name; the encrypted file is that name
 * plus .kvenc. A successful call removes its input, so tests that loop must leave the output name
 * free for the next round. The preferred AES path outlives a test and is reset in TearDown.
 */
#include "app/crypto/FileCipher.h"

#include "app/crypto/AesContext.h"
#include "app/crypto/IvSource.h"
#include "app/crypto/KeyMaterial.h"
#include "app/crypto/PiecePipeline.h"
#include "app/settings/PasswordStore.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/FileSizeLimit.h"
#include "tests/harness/ImmutableFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace kv {
namespace {

    namespace fs = std::filesystem;
    using Bytes = std::vector<std::uint8_t>;

    // Reads two digits at a time, so "17b6" gives 0x17, 0xb6. Testing i + 1 rather than size - 1
    // keeps an empty string from wrapping the unsigned bound, and a single digit left at the end
    // is dropped. std::stoi throws when a pair does not start with a hex digit.
    Bytes fromHex(std::string_view hex)
    {
        Bytes bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        return bytes;
    }

    // The same seed gives the same bytes on every run, so a failure can be repeated. The cast
    // keeps the low eight bits of each generator value.
    Bytes randomBytes(std::size_t size, unsigned seed)
    {
        std::mt19937 generator(seed);
        Bytes bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(generator());
        return bytes;
    }

    // Adds up the reported counts. Comparing the sum with a file length therefore also checks that
    // each report carries the bytes since the last one, not a running total.
    class CountingSink : public ProgressSink {
    public:
        void onBytes(std::uint64_t count) override { total += count; }
        std::uint64_t total = 0;
    };

    class FileCipherTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The process id and the test name together keep test processes that run at the same
            // time out of each other's folders.
            root_ = fs::temp_directory_path()
                / ("kv-filecipher-" + std::to_string(::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // A killed process may have left a folder under the same name, and its files would
            // spoil the exact folder listings. Removing a path that does not exist is no error.
            fs::remove_all(root_);
            fs::create_directories(root_ / "Docs");
            kernel::setDeviceRoots({ root_, {} });
        }
        void TearDown() override
        {
            // Runs even when a test stops early at an ASSERT, so a forced path does not leak into
            // the next test.
            AesContext::setPreferredPath(AesPath::automatic);
            fs::remove_all(root_);
        }

        fs::path host(const std::string& name) const { return root_ / "Docs" / name; }
        // Widens char by char, which is right for ASCII names only.
        static std::u16string device(const std::string& name)
        {
            return u"\\Docs\\" + std::u16string(name.begin(), name.end());
        }

        // Replaces whatever the name held. The stream closes on return, so all bytes are on the
        // host before a cipher call opens the file.
        void writeHost(const std::string& name, const Bytes& bytes) const
        {
            std::ofstream out(host(name), std::ios::binary | std::ios::trunc);
            out.write(
                reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // A missing file reads as empty, so for a zero-length case the folder listing has to prove
        // that the file exists.
        Bytes readHost(const std::string& name) const
        {
            std::ifstream in(host(name), std::ios::binary);
            return Bytes { std::istreambuf_iterator<char>(in), {} };
        }
        // Everything in the folder, hidden or not: no temporary file may survive an operation.
        std::vector<std::string> folderContents() const
        {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(root_ / "Docs"))
                names.push_back(entry.path().filename().string());
            // Directory iteration has no defined order; sorting lets tests compare against a fixed
            // list.
            std::sort(names.begin(), names.end());
            return names;
        }

        // The two passwords differ only in the case of their first letter, so a digest that
        // ignored case would make the wrong-password tests fail.
        const Digest digest_ = PasswordStore::computeDigest(u"correct horse");
        const Digest otherDigest_ = PasswordStore::computeDigest(u"Correct horse");
        fs::path root_;
    };

    TEST_F(FileCipherTest, EverySizeClassRoundTripsWithExactLengthsAndProgress)
    {
        const std::size_t mebibyte = 1024 * 1024;
        // The lengths sit just below, on and just above multiples of 16 bytes and of one mebibyte,
        // with zero and some uneven tails, such as 1048576 + 16 + 5 = 1048597.
        const std::size_t sizes[] = { 0, 5, 15, 16, 17, 31, 32, 33, 4096, mebibyte - 1, mebibyte,
            mebibyte + 1, mebibyte + 16 + 5, 2 * mebibyte + 3, 4 * mebibyte + 7 };
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("plain length " + std::to_string(size));
            const Bytes plain = randomBytes(size, static_cast<unsigned>(size));
            writeHost("data.bin", plain);

            CountingSink encryptProgress;
            // An ASSERT, because the rest of the round needs the encrypted file this call makes.
            ASSERT_EQ(encryptFile(device("data.bin"), digest_, &encryptProgress), CipherResult::Ok);
            // The exact listing shows two things at once: the source is gone and no temporary file
            // stayed behind.
            EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
            // The overhead is 32 bytes at any length, with no padding: 5 plain bytes make a file
            // of 37, and an empty file makes one of 32.
            EXPECT_EQ(fs::file_size(host("data.bin.kvenc")), size + 32);
            EXPECT_EQ(encryptProgress.total, size);

            CountingSink decryptProgress;
            ASSERT_EQ(decryptFile(device("data.bin"), digest_, &decryptProgress), CipherResult::Ok);
            EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin" });
            EXPECT_EQ(readHost("data.bin"), plain);
            // Decryption reports the bytes of the encrypted file, its 32 extra bytes included,
            // while encryption reports plain bytes. For 5 plain bytes the totals are 37 and 5.
            EXPECT_EQ(decryptProgress.total, size + 32);
        }
    }

    // Each path encrypts the same bytes and the other path decrypts the result, so neither can
    // agree merely with its own mistakes.
    TEST_F(FileCipherTest, TablesAndInstructionsWriteTheSameFiles)
    {
        if (!AesContext::hardwareAvailable())
            GTEST_SKIP() << "processor has no AES instructions";
        // 12295 bytes: many whole blocks and a last piece of 7, so both paths also handle an
        // incomplete block.
        const Bytes plain = randomBytes(3 * 4096 + 7, 7);
        const InitialValue iv = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6 };
        // Without a fixed value each encryption would take a fresh one and the two files could not
        // be equal. It has to stay in scope for both rounds.
        const ScopedFixedInitialValue fixed(iv);
        Bytes encrypted[2];
        const AesPath paths[] = { AesPath::table, AesPath::hardware };
        for (int i = 0; i < 2; ++i) {
            AesContext::setPreferredPath(paths[i]);
            writeHost("data.bin", plain);
            ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
            encrypted[i] = readHost("data.bin.kvenc");
            // Decrypt on the other path.
            AesContext::setPreferredPath(paths[1 - i]);
            // Besides checking the other path, this removes data.bin.kvenc, so that the second
            // round finds its output name free.
            ASSERT_EQ(decryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
            EXPECT_EQ(readHost("data.bin"), plain);
        }
        EXPECT_EQ(encrypted[0], encrypted[1]);
    }

    // The vectors published with the file format description: password "1234", IV a0..af.
    TEST_F(FileCipherTest, PublishedTestVectorsByteForByte)
    {
        const Digest digest = PasswordStore::computeDigest(u"1234");
        const FileKey key = deriveFileKey(digest);
        // Checked apart from the files, so a wrong key derivation shows up here and not only as
        // wrong file bytes.
        EXPECT_EQ(Bytes(key.begin(), key.end()),
            fromHex("720a984ced75fe7ead81605aaec69579ebb590894b6f7276616c6f46696c6573"));

        const InitialValue iv = { 0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xab,
            0xac, 0xad, 0xae, 0xaf };
        const ScopedFixedInitialValue fixed(iv);
        struct Vector {
            std::string plain;
            const char* encrypted;
        };
        // Both outputs start with the same 16 bytes, which depend on the password and not on the
        // text. The first text has 37 bytes and gives 69, with the whole IV at offset 16. "hello"
        // has 5 bytes and gives 37: only a0 to a4 of the IV are visible there, followed by 16
        // bytes of cipher output.
        const Vector vectors[] = {
            { "Lock the door, keep the key!\nKorvalo\n",
                "17b697e523f564b755b561e5822e7dfaa0a1a2a3a4a5a6a7a8a9aaabacadaeafac87ec597eac950a15a32b679379"
                "ddea3cbc"
                "34470f915de14b3e6c61ee6a777e8caab43329" },
            { "hello", "17b697e523f564b755b561e5822e7dfaa0a1a2a3a411138b00da7d4c5d7a73d62b51fdd62a" },
        };
        for (const Vector& vector : vectors) {
            SCOPED_TRACE(vector.plain);
            writeHost("note.txt", Bytes(vector.plain.begin(), vector.plain.end()));
            ASSERT_EQ(encryptFile(device("note.txt"), digest, nullptr), CipherResult::Ok);
            EXPECT_EQ(readHost("note.txt.kvenc"), fromHex(vector.encrypted));
            // Also clears note.txt.kvenc away before the next vector is encrypted under the same
            // name.
            ASSERT_EQ(decryptFile(device("note.txt"), digest, nullptr), CipherResult::Ok);
            EXPECT_EQ(readHost("note.txt"), Bytes(vector.plain.begin(), vector.plain.end()));
        }
    }

    // Text, name and password are the same in both rounds, so only a new initial value can make
    // the compared bytes differ.
    TEST_F(FileCipherTest, FreshInitialValueForEveryEncryption)
    {
        const Bytes plain = randomBytes(100, 1);
        Bytes ivs[2];
        for (auto& iv : ivs) {
            writeHost("data.bin", plain);
            ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
            const Bytes encrypted = readHost("data.bin.kvenc");
            // Bytes 16 to 31 hold the whole initial value because the text has 100 bytes. For a
            // text shorter than 16 bytes part of that range is cipher output, as the published
            // "hello" vector shows.
            iv.assign(encrypted.begin() + 16, encrypted.begin() + 32);
            ASSERT_EQ(decryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
        }
        EXPECT_NE(ivs[0], ivs[1]);
    }

    TEST_F(FileCipherTest, WrongPasswordChangesNothing)
    {
        const Bytes plain = randomBytes(1000, 2);
        writeHost("data.bin", plain);
        ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
        const Bytes encrypted = readHost("data.bin.kvenc");
        // The plain name is passed although only data.bin.kvenc exists; checkPassword finds the
        // encrypted file from it.
        EXPECT_EQ(checkPassword(device("data.bin"), digest_), CipherResult::Ok);
        EXPECT_EQ(checkPassword(device("data.bin"), otherDigest_), CipherResult::WrongPassword);

        EXPECT_EQ(decryptFile(device("data.bin"), otherDigest_, nullptr), CipherResult::WrongPassword);
        EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
        EXPECT_EQ(readHost("data.bin.kvenc"), encrypted);

        // A plain file of the output name (say, a newer copy) survives a wrong password too.
        const Bytes newer = randomBytes(10, 3);
        writeHost("data.bin", newer);
        // Now the output name is taken as well, yet the answer is still WrongPassword: a wrong
        // password is reported ahead of an occupied output name.
        EXPECT_EQ(decryptFile(device("data.bin"), otherDigest_, nullptr), CipherResult::WrongPassword);
        EXPECT_EQ(readHost("data.bin"), newer);
        EXPECT_EQ(readHost("data.bin.kvenc"), encrypted);
    }

    // The full file has 132 bytes. Anything under 32 lacks part of the fixed overhead and is a
    // read error; from 32 on, the plain length is the kept length minus 32, so 40 gives 8 and 57
    // gives 25.
    TEST_F(FileCipherTest, TruncatedInput)
    {
        writeHost("data.bin", randomBytes(100, 4));
        ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
        const Bytes encrypted = readHost("data.bin.kvenc");

        struct Case {
            std::size_t keep;
            CipherResult result;
            std::size_t plainLength; // when Ok
        };
        const Case cases[] = {
            { 0, CipherResult::ReadError, 0 },
            { 15, CipherResult::ReadError, 0 },
            { 16, CipherResult::ReadError, 0 }, // the check block and nothing after it
            { 31, CipherResult::ReadError, 0 },
            // No integrity check beyond the password: damaged data decrypts to garbage of the implied length.
            { 32, CipherResult::Ok, 0 },
            { 40, CipherResult::Ok, 8 },
            { 57, CipherResult::Ok, 25 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("kept " + std::to_string(c.keep));
            writeHost(
                "data.bin.kvenc", Bytes(encrypted.begin(), encrypted.begin() + static_cast<long>(c.keep)));
            // An earlier Ok case leaves its plain file here, and decryption refuses an output name
            // that holds other bytes. Removing a file that is not there does nothing.
            fs::remove(host("data.bin"));
            EXPECT_EQ(decryptFile(device("data.bin"), digest_, nullptr), c.result);
            if (c.result == CipherResult::Ok) {
                EXPECT_EQ(fs::file_size(host("data.bin")), c.plainLength);
                EXPECT_FALSE(fs::exists(host("data.bin.kvenc")));
            } else {
                // A failed decryption keeps even a damaged input and leaves no output beside it.
                EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
            }
        }
    }

    TEST_F(FileCipherTest, MissingInputCreatesNothing)
    {
        EXPECT_EQ(encryptFile(device("absent.txt"), digest_, nullptr), CipherResult::ReadError);
        // Here the file looked for is absent.txt.kvenc, which does not exist either.
        EXPECT_EQ(decryptFile(device("absent.txt"), digest_, nullptr), CipherResult::ReadError);
        EXPECT_TRUE(folderContents().empty());
    }

    TEST_F(FileCipherTest, PathThatCannotTakeTheExtensionIsRefused)
    {
        // Short folder names keep each host component legal while the device path grows.
        std::u16string folder = u"\\Docs";
        fs::path hostFolder = root_ / "Docs";
        for (int i = 0; i < 12; ++i) {
            folder += u"\\dddddddddddddddddd";
            hostFolder /= "dddddddddddddddddd";
        }
        fs::create_directories(hostFolder);
        // 260 - 1 - 6 = 253. A path of 253 units grows to 259 with the extension and fits; one of
        // 254 grows to 260 and leaves no room for the terminator.
        const std::size_t fitting = 260 - 1 - 6; // with ".kvenc" exactly 259 units plus the terminator
        for (const std::size_t length : { fitting, fitting + 1 }) {
            // Takes off the folder and one separator. The arithmetic is unsigned, so the folder
            // path must stay at least two units shorter than the wanted length.
            const std::size_t nameLength = length - folder.size() - 1;
            const std::string name(nameLength, 'n');
            const std::u16string path = folder + u"\\" + std::u16string(name.begin(), name.end());
            ASSERT_EQ(path.size(), length);
            {
                // The temporary stream is destroyed at the end of the statement, which writes the
                // text out before encryption starts.
                std::ofstream(hostFolder / name) << "secret";
            }
            const CipherResult expected = length == fitting ? CipherResult::Ok : CipherResult::PathTooLong;
            EXPECT_EQ(encryptFile(path, digest_, nullptr), expected) << length;
            EXPECT_EQ(decryptFile(path, digest_, nullptr), expected) << length;
            // Holds for both lengths: the fitting path has been encrypted and decrypted back, and
            // the longer one was refused before its file was touched.
            EXPECT_TRUE(fs::exists(hostFolder / name));
            EXPECT_FALSE(fs::exists(hostFolder / (name + ".kvenc")));
        }
    }

    TEST_F(FileCipherTest, UndeletablePlainFileKeepsOnlyThePlainFile)
    {
        const Bytes plain = randomBytes(50, 5);
        writeHost("data.bin", plain);
        // The read-only attribute lets the source be read but not deleted. The finished output
        // must then be dropped, or the folder would keep both a plain and an encrypted copy.
        ASSERT_TRUE(kernel::setFileAttributes(device("data.bin"), kernel::attributeReadOnly));
        EXPECT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::DeleteFailed);
        EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin" });
        EXPECT_EQ(readHost("data.bin"), plain);
    }

    TEST_F(FileCipherTest, OutputThatCannotBeCreatedLeavesTheSource)
    {
        const Bytes plain = randomBytes(50, 6);
        writeHost("data.bin", plain);
        {
            // A folder that takes no new file stands in for a read-only or full medium.
            const test::ImmutableFolder locked(root_ / "Docs");
            // Without a working lock the encryption would simply succeed, so there is nothing to
            // check. Skipping returns from the test, and TearDown still runs.
            if (!locked.isLocked())
                GTEST_SKIP() << "this file system cannot make a folder immutable";
            EXPECT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::WriteError);
        }
        EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin" });
        EXPECT_EQ(readHost("data.bin"), plain);

        // The lock ended with the block above, so the same call now succeeds and provides the
        // input for the decryption half.
        ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
        const Bytes encrypted = readHost("data.bin.kvenc");
        {
            const test::ImmutableFolder locked(root_ / "Docs");
            EXPECT_EQ(decryptFile(device("data.bin"), digest_, nullptr), CipherResult::WriteError);
        }
        EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
        EXPECT_EQ(readHost("data.bin.kvenc"), encrypted);
    }

    TEST_F(FileCipherTest, WriteFailurePartWayLeavesTheSourceAndNoPartialFile)
    {
        // One body short enough to be done on one thread, one long enough for the overlapped
        // pipeline, whose writer thread meets the failure.
        const std::size_t sizes[] = { 3 * 1024 * 1024, 3 * overlapFrom + 5 };
        // Either output is longer than the one-mebibyte limit, so writing starts normally and
        // fails only after part of the file is out.
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("plain length " + std::to_string(size));
            const Bytes plain = randomBytes(size, 7);
            writeHost("data.bin", plain);
            {
                // Set after the source is written, since the source is itself longer than the
                // limit, and lifted at the end of the block so that the next encryption can
                // finish.
                const test::FileSizeLimit limit(1024 * 1024);
                EXPECT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::WriteError);
            }
            EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin" });
            EXPECT_EQ(readHost("data.bin"), plain);

            ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
            const Bytes encrypted = readHost("data.bin.kvenc");
            {
                const test::FileSizeLimit limit(1024 * 1024);
                EXPECT_EQ(decryptFile(device("data.bin"), digest_, nullptr), CipherResult::WriteError);
            }
            EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
            EXPECT_EQ(readHost("data.bin.kvenc"), encrypted);
            // The failed decryption rightly kept this file. It must go before the next size, whose
            // encryption would otherwise find its output name taken.
            fs::remove(host("data.bin.kvenc"));
        }
    }

    // Looks at the folder while the output is being written: only a hidden temporary file may be
    // there besides the source, which is what a crash at that moment would leave.
    class FolderInspectingSink : public ProgressSink {
    public:
        FolderInspectingSink(std::u16string folder, std::u16string source)
            : folder_(std::move(folder))
            , source_(std::move(source))
        {
        }
        // Ignores the byte count and lists the folder at every report, so one temporary file may
        // be counted many times.
        void onBytes(std::uint64_t) override
        {
            for (const kernel::FindEntry& entry : kernel::findFiles(folder_ + u"\\*")) {
                if (entry.name == source_)
                    continue;
                // Counted before the attribute test, so a test can tell "nothing visible" from
                // "nothing seen at all".
                ++inspected;
                if (!(entry.attributes & kernel::attributeHidden))
                    visible.push_back(entry.name);
            }
        }
        int inspected = 0;
        std::vector<std::u16string> visible;

    private:
        std::u16string folder_;
        std::u16string source_;
    };

    TEST_F(FileCipherTest, UnfinishedOutputIsHiddenAndALeftoverIsReplaced)
    {
        const Bytes plain = randomBytes(2 * 1024 * 1024 + 9, 8);
        writeHost("data.bin", plain);
        // Carries a temporary-style name but belongs to no running operation. The listing after
        // encryption requires it to be gone.
        writeHost(".kvtmp-0123456789abcdef", randomBytes(5, 9)); // left by a killed run

        FolderInspectingSink encrypting(u"\\Docs", u"data.bin");
        ASSERT_EQ(encryptFile(device("data.bin"), digest_, &encrypting), CipherResult::Ok);
        // Without this, the empty visible list below would also pass if no report had come while
        // the output existed.
        EXPECT_GT(encrypting.inspected, 0);
        EXPECT_TRUE(encrypting.visible.empty());
        EXPECT_EQ(folderContents(), std::vector<std::string> { "data.bin.kvenc" });
        // The hidden attribute belongs to the unfinished file only; the output must have lost it
        // by the time it has its final name.
        EXPECT_EQ(kernel::fileAttributes(device("data.bin.kvenc")), kernel::attributeNormal);

        // The source to leave out is now the encrypted file, because that is what decryption
        // reads.
        FolderInspectingSink decrypting(u"\\Docs", u"data.bin.kvenc");
        ASSERT_EQ(decryptFile(device("data.bin"), digest_, &decrypting), CipherResult::Ok);
        EXPECT_GT(decrypting.inspected, 0);
        EXPECT_TRUE(decrypting.visible.empty());
        EXPECT_EQ(readHost("data.bin"), plain);
        EXPECT_EQ(kernel::fileAttributes(device("data.bin")), kernel::attributeNormal);
    }

    TEST_F(FileCipherTest, EveryOperationClosesTheStreamsOfTheProcess)
    {
        writeHost("held.bin", randomBytes(4, 10));
        writeHost("data.bin", randomBytes(40, 11));
        // Mode r+ opens only an existing file, hence held.bin above. The stream has nothing to do
        // with the file being encrypted, which shows that the operation closes streams beyond its
        // own.
        kernel::holdStream(kernel::Stream::open(device("held.bin"), "r+"));
        ASSERT_EQ(kernel::openStreamCount(), 1u);
        ASSERT_EQ(encryptFile(device("data.bin"), digest_, nullptr), CipherResult::Ok);
        EXPECT_EQ(kernel::openStreamCount(), 0u);

        // The encryption closed the first stream, so a new one is held to show that a decryption
        // refused for a wrong password closes streams too.
        kernel::holdStream(kernel::Stream::open(device("held.bin"), "r+"));
        EXPECT_EQ(decryptFile(device("data.bin"), otherDigest_, nullptr), CipherResult::WrongPassword);
        EXPECT_EQ(kernel::openStreamCount(), 0u);
    }

} // namespace
} // namespace kv
