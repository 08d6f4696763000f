// What encryption and decryption must never do to files that are not their own input: replace
// them, write through a link planted at a temporary name, or delete a source that changed
// while it was read.
#include "app/crypto/CipherBatch.h"
#include "app/crypto/EncryptionList.h"
#include "app/crypto/FileCipher.h"
#include "platform/kernel/ExclusiveTempFile.h"
#include "tests/common/ListTestDevice.h"
#include "tests/harness/ScratchMount.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kv {
namespace {

    namespace fs = std::filesystem;
    using test::Bytes;
    using Names = std::vector<std::string>;

    // 307207 bytes, 7 more than a multiple of 16, so the last block is incomplete. One repeated
    // letter makes it easy to build a file of equal length and different content.
    const Bytes plainBytes(300 * 1024 + 7, 'p');

    // Runs an action once, at the first progress report: while the input is being read.
    class ActionAtFirstRead : public ProgressSink {
    public:
        explicit ActionAtFirstRead(std::function<void()> action)
            : action_(std::move(action))
        {
        }
        void onBytes(std::uint64_t) override
        {
            // The exchange empties action_ before the call, so later reports, or one raised by the
            // action itself, do nothing. The test is needed because calling an empty std::function
            // throws.
            if (action_)
                std::exchange(action_, nullptr)();
        }

    private:
        std::function<void()> action_;
    };

    class FileSafetyTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            device.makeFolder(u"\\Docs");
            // A file beyond the device's folders with known text; a write that escapes through a
            // link would change it.
            std::ofstream(outside()) << "outside";
        }

        fs::path docs() const { return device.host(u"\\Docs"); }
        fs::path outside() const { return outsideFolder.path() / "outside.txt"; }

        // Every host name in the folder, hidden and temporary ones included.
        Names hostNames() const
        {
            // Returns a sorted copy, so callers can compare it with a fixed list and can delete or
            // replace files while looping over it.
            Names names;
            for (const auto& entry : fs::directory_iterator(docs()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }

        // Leaves only the encrypted file, because encryption removes its source. A test that wants
        // a plain file beside it must write that file afterwards. The ASSERT requires a void
        // function, and a failure leaves only this helper, not the calling test.
        void encryptWith(const Digest& key, const std::string& name)
        {
            device.write(u"\\Docs\\" + kernel::toUtf16(name), plainBytes);
            ASSERT_EQ(encryptFile(u"\\Docs\\" + kernel::toUtf16(name), key, nullptr), CipherResult::Ok);
        }

        test::ListTestDevice device;
        test::TemporaryFolder outsideFolder { "kv-outside" };
        const Digest digest = PasswordStore::computeDigest(u"safety");
        const Digest otherDigest = PasswordStore::computeDigest(u"another");
    };

    TEST_F(FileSafetyTest, ExistingOutputNamesAreNeverReplaced)
    {
        // protects labels the case in failure output, prepare fills an empty folder, and after
        // lists the expected host names in sorted order.
        struct Case {
            const char* protects;
            std::function<void()> prepare;
            CipherDirection direction;
            CipherResult expected;
            Names after;
        };
        const auto plain = [this](const std::string& name, std::string_view text) {
            device.write(u"\\Docs\\" + kernel::toUtf16(name), text);
        };
        const Case cases[] = {
            { "an older encrypted copy under another password",
                [&] {
                    // The existing copy is under another password, so replacing it would lose data
                    // that the current password cannot bring back.
                    encryptWith(otherDigest, "a.txt");
                    plain("a.txt", "plain");
                },
                CipherDirection::encrypt, CipherResult::OutputExists, { "a.txt", "a.txt.kvenc" } },
            { "a read-only encrypted copy and its mark",
                [&] {
                    encryptWith(otherDigest, "a.txt");
                    // Read-only is set last, once the encrypted copy is complete. The mark itself
                    // is compared at the end of the round as well as the bytes.
                    ASSERT_TRUE(kernel::setFileAttributes(u"\\Docs\\a.txt.kvenc", kernel::attributeReadOnly));
                    plain("a.txt", "plain");
                },
                CipherDirection::encrypt, CipherResult::OutputExists, { "a.txt", "a.txt.kvenc" } },
            { "a newer plain file beside the encrypted one",
                [&] {
                    // Encrypted under the digest used later, so the password is accepted and the
                    // refusal can come only from the occupied output name.
                    encryptWith(digest, "a.txt");
                    plain("a.txt", "newer");
                },
                CipherDirection::decrypt, CipherResult::OutputExists, { "a.txt", "a.txt.kvenc" } },
            { "a plain file of the same length but other bytes",
                [&] {
                    encryptWith(digest, "a.txt");
                    // Equal length with other content: comparing sizes would take this for the
                    // finished output, so the bytes themselves have to be compared.
                    device.write(u"\\Docs\\a.txt", Bytes(plainBytes.size(), 'q'));
                },
                CipherDirection::decrypt, CipherResult::OutputExists, { "a.txt", "a.txt.kvenc" } },
            { "a device file whose name differs only in case",
                [&] {
                    encryptWith(digest, "a.txt");
                    // The host may keep A.TXT and a.txt apart, but on the device they are one
                    // name, so the output counts as existing. Capitals sort first in the expected
                    // list.
                    plain("A.TXT", "unrelated");
                },
                CipherDirection::decrypt, CipherResult::OutputExists, { "A.TXT", "a.txt.kvenc" } },
            { "a folder of the output's name",
                [&] {
                    plain("a.txt", "plain");
                    // A folder holding the output name blocks it just as a file does.
                    fs::create_directory(docs() / "a.txt.kvenc");
                },
                CipherDirection::encrypt, CipherResult::OutputExists, { "a.txt", "a.txt.kvenc" } },
            { "a host file without write permission, as read-only",
                [&] {
                    plain("a.txt", "plain");
                    // Only read bits remain on the host file, which the device side must treat
                    // like the read-only attribute: the source cannot be deleted, so no encrypted
                    // copy may stay.
                    fs::permissions(docs() / "a.txt", fs::perms::owner_read | fs::perms::group_read);
                },
                CipherDirection::encrypt, CipherResult::DeleteFailed, { "a.txt" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            // Every case starts from an empty folder, otherwise files of the previous case would
            // occupy its names.
            fs::remove_all(docs());
            device.makeFolder(u"\\Docs");
            c.prepare();
            // Snapshot of each file's bytes before the operation. The folder case has an entry
            // that cannot be read as a file, so only regular files are taken.
            std::map<std::string, Bytes> before;
            for (const auto& name : hostNames()) {
                if (fs::is_regular_file(docs() / name))
                    before[name] = device.read(u"\\Docs\\" + kernel::toUtf16(name));
            }
            // Some cases have no such file. The value is only compared with the same query made
            // afterwards, so it then shows that the name is still absent.
            const auto attributesBefore = kernel::fileAttributes(u"\\Docs\\a.txt.kvenc");
            const CipherResult result = c.direction == CipherDirection::encrypt
                ? encryptFile(u"\\Docs\\a.txt", digest, nullptr)
                : decryptFile(u"\\Docs\\a.txt", digest, nullptr);
            EXPECT_EQ(result, c.expected);
            EXPECT_EQ(hostNames(), c.after);
            // The listing alone would miss a file that was replaced under its own name, so the
            // content is compared too.
            for (const auto& [name, bytes] : before)
                EXPECT_EQ(device.read(u"\\Docs\\" + kernel::toUtf16(name)), bytes) << name;
            EXPECT_EQ(kernel::fileAttributes(u"\\Docs\\a.txt.kvenc"), attributesBefore);
        }
    }

    // A run cut short after its plain output was in place leaves both files; decrypting again
    // finds the same bytes there and only removes the encrypted file.
    TEST_F(FileSafetyTest, APlainFileHoldingTheDecryptedBytesCompletesTheDecryption)
    {
        encryptWith(digest, "a.txt");
        // Exactly the bytes that decryption will produce, unlike the equal-length case above that
        // is refused. Written after encryptWith, which removes the plain file.
        device.write(u"\\Docs\\a.txt", plainBytes);
        EXPECT_EQ(decryptFile(u"\\Docs\\a.txt", digest, nullptr), CipherResult::Ok);
        EXPECT_EQ(hostNames(), Names { "a.txt" });
        EXPECT_EQ(device.read(u"\\Docs\\a.txt"), plainBytes);
    }

    TEST_F(FileSafetyTest, AnInputChangedWhileItIsReadIsKeptAndTheOutputDropped)
    {
        const Bytes appended(100, 'x');
        struct Case {
            const char* protects;
            CipherDirection direction;
            bool batch;
            // Receives the host path of the file being read: a.txt when encrypting, a.txt.kvenc
            // when decrypting.
            std::function<void(const fs::path& input)> change;
        };
        // Makes the input 100 bytes longer while the bytes already there stay as they were.
        const auto append = [&](const fs::path& input) {
            std::ofstream(input, std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(appended.data()), std::streamsize(appended.size()));
        };
        // Opening for both reading and writing keeps the content, so only bytes 10 to 16 change
        // and the length stays the same. A check of the size alone would miss this.
        const auto overwrite = [](const fs::path& input) {
            std::fstream file(input, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(10);
            file.write("changed", 7);
        };
        // The name stays but now belongs to a different file. The new one is made in the same
        // folder, so the rename stays within one file system and leaves no extra name behind.
        const auto replace = [](const fs::path& input) {
            const fs::path other = input.parent_path() / "other";
            std::ofstream(other) << "another file";
            fs::rename(other, input);
        };
        const Case cases[] = {
            { "data appended during encryption", CipherDirection::encrypt, false, append },
            { "bytes overwritten in place during encryption", CipherDirection::encrypt, false, overwrite },
            { "the file replaced during encryption", CipherDirection::encrypt, false, replace },
            { "the encrypted file appended to during decryption", CipherDirection::decrypt, false, append },
            { "data appended between a batch's output and its commit", CipherDirection::encrypt, true,
                append },
            { "a batch's encrypted input replaced before the commit", CipherDirection::decrypt, true,
                replace },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            fs::remove_all(docs());
            device.makeFolder(u"\\Docs");
            const bool encrypting = c.direction == CipherDirection::encrypt;
            if (encrypting)
                device.write(u"\\Docs\\a.txt", plainBytes);
            else
                encryptWith(digest, "a.txt");
            const fs::path input = docs() / (encrypting ? "a.txt" : "a.txt.kvenc");
            CipherResult result = CipherResult::Ok;
            if (c.batch) {
                CipherBatch batch;
                const CipherResult added = encrypting ? batch.encrypt(u"\\Docs\\a.txt", digest, nullptr)
                                                      : batch.decrypt(u"\\Docs\\a.txt", digest, nullptr);
                ASSERT_EQ(added, CipherResult::Ok);
                // The batch has already read the input and reported success, so it is commit that
                // must notice the change before it deletes the source.
                c.change(input);
                result = batch.commit();
            } else {
                // The change happens inside the call, at its first progress report. The lambda
                // holds references to c and input, which both outlive the call.
                ActionAtFirstRead during([&] { c.change(input); });
                result = encrypting ? encryptFile(u"\\Docs\\a.txt", digest, &during)
                                    : decryptFile(u"\\Docs\\a.txt", digest, &during);
            }
            EXPECT_EQ(result, CipherResult::InputChanged);
            // Only the input's name may remain: neither a finished output nor a temporary file
            // made from the old content.
            EXPECT_EQ(hostNames(), Names { input.filename().string() });
        }
    }

    // Whatever is planted at the temporary names while an output is written, nothing outside
    // the device changes and no file appears elsewhere.
    TEST_F(FileSafetyTest, LinksPlantedAtTemporaryNamesChangeNothingOutside)
    {
        // Swaps every temporary file present at that moment for a link to the outside file. Other
        // names are left alone.
        const auto plantLinks = [this] {
            for (const auto& name : hostNames()) {
                if (!kernel::ExclusiveTempFile::isTemporaryName(std::string_view(name)))
                    continue;
                // A link cannot be created at a name that exists, so the temporary file is removed
                // first.
                fs::remove(docs() / name);
                fs::create_symlink(outside(), docs() / name);
            }
        };
        // Runs all four combinations of direction and batch, each from a fresh folder.
        for (const CipherDirection direction : { CipherDirection::encrypt, CipherDirection::decrypt }) {
            for (const bool batch : { false, true }) {
                SCOPED_TRACE(std::string(direction == CipherDirection::encrypt ? "encrypt" : "decrypt")
                    + (batch ? " in a batch" : " one file"));
                fs::remove_all(docs());
                device.makeFolder(u"\\Docs");
                if (direction == CipherDirection::encrypt)
                    device.write(u"\\Docs\\a.txt", plainBytes);
                else
                    encryptWith(digest, "a.txt");
                if (batch) {
                    CipherBatch cipherBatch;
                    ActionAtFirstRead during(plantLinks);
                    if (direction == CipherDirection::encrypt)
                        cipherBatch.encrypt(u"\\Docs\\a.txt", digest, &during);
                    else
                        cipherBatch.decrypt(u"\\Docs\\a.txt", digest, &during);
                    // Plants links a second time, between the batch's output and its commit, when
                    // temporary names may be about to become final ones.
                    plantLinks();
                    // The results of these calls are not checked, since either success or refusal
                    // is acceptable here; only the effects on the files count.
                    cipherBatch.commit();
                } else {
                    ActionAtFirstRead during(plantLinks);
                    if (direction == CipherDirection::encrypt)
                        encryptFile(u"\\Docs\\a.txt", digest, &during);
                    else
                        decryptFile(u"\\Docs\\a.txt", digest, &during);
                }
                // Reads through the host, not the device, because this file lies outside the
                // device's folders.
                std::ifstream in(outside(), std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
                // Comparing the whole listing also catches a new file created next to the outside
                // one.
                EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(outsideFolder.path()), {}),
                    std::vector<fs::path> { outside() });
                // Whatever became of the file, its bytes are somewhere under a real name.
                const bool plainThere = device.read(u"\\Docs\\a.txt") == plainBytes;
                // Either the plain file is intact or an encrypted file of the full length, 307207
                // + 32 = 307239 bytes, is there. An operation that lost both would fail here.
                EXPECT_TRUE(plainThere || kernel::fileSize(u"\\Docs\\a.txt.kvenc") == plainBytes.size() + 32);
            }
        }
    }

    // A list whose files fit on a nearly full medium one at a time is done completely: a batch
    // never needs room for every output at once.
    TEST_F(FileSafetyTest, ListOperationsNeedRoomForOneFileAtATime)
    {
        // The medium holds 2048 KiB and the five files take 1500, which leaves 548. One output of
        // 300 KiB and 32 bytes fits beside them, two do not, so each source must be deleted before
        // the next output is written.
        const test::ScratchMount small(device.host(u"\\Small"), "tmpfs", "size=2m");
        // Mounting may not be possible where the tests run; without the size limit the test would
        // prove nothing.
        if (!small.isMounted())
            GTEST_SKIP() << small.reason();
        std::vector<std::pair<std::u16string, Bytes>> files;
        for (int i = 0; i < 5; ++i) {
            // Each file is filled with its own letter, so contents that ended up under the wrong
            // name would be noticed after decryption.
            Bytes bytes(300 * 1024, static_cast<std::uint8_t>('a' + i));
            const std::u16string name = u"\\Small\\f" + kernel::toUtf16(std::to_string(i));
            device.write(name, bytes);
            files.emplace_back(name, std::move(bytes));
        }
        // The list file lies outside the small medium, so it takes none of the room worked out
        // above.
        device.makeFolder(u"\\Lists");
        EncryptionList list;
        list.setPath(u"\\Lists\\EncList.dat");
        // One entry naming the folder stands for all five files in it.
        ASSERT_EQ(list.addEntry(u"\\Small\\"), 0);

        ASSERT_EQ(list.encryptAll(digest), CipherResult::Ok);
        for (const auto& [name, bytes] : files) {
            EXPECT_FALSE(kernel::fileExists(name));
            // Checks every file, because a run that stopped when space ran out would leave some of
            // them plain.
            EXPECT_EQ(kernel::fileSize(encryptedPathFor(name)), bytes.size() + 32);
        }
        // Decryption has the same shortage of room: five encrypted files fill the medium and each
        // plain output needs about 300 KiB more until its source is gone.
        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        for (const auto& [name, bytes] : files) {
            EXPECT_EQ(device.read(name), bytes);
            EXPECT_FALSE(kernel::fileExists(encryptedPathFor(name)));
        }
    }

} // namespace
} // namespace kv
