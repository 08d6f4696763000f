/*
 * Checks that a batch of file encryptions and decryptions keeps its results out of sight until it
 * is committed, and that clashing names lose no file. Each test writes plain files to a test
 * device, passes their plain names to a batch's encrypt or decrypt, and then compares the visible
 * folder listing and the file contents. Results come in two stages: each call reports on its own
 * file, and commit, or the end of the batch's life, puts the finished files under their final
 * names.
 */
#include "app/crypto/CipherBatch.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

    using test::Bytes;
    using Paths = std::vector<std::u16string>;

    class CipherBatchTest : public ::testing::Test {
    protected:
        test::ListTestDevice device;
        const Digest digest = PasswordStore::computeDigest(u"batch");

        // Leaves out hidden entries, so it shows the folder as a user would see it. The tests
        // compare whole ordered lists, so an unexpected visible leftover fails them as well as a
        // missing file.
        Paths visibleNames()
        {
            Paths names;
            for (const auto& entry : kernel::findFiles(u"\\Docs\\*")) {
                if ((entry.attributes & kernel::attributeHidden) == 0)
                    names.push_back(entry.name);
            }
            return names;
        }
    };

    TEST_F(CipherBatchTest, NothingVisibleChangesBeforeTheCommit)
    {
        // One file is shorter than a cipher block; the other is 2500 whole blocks, so a short and
        // a long file wait in the same batch.
        const std::vector<std::pair<std::u16string, Bytes>> files {
            { u"\\Docs\\a.txt", Bytes(5, 'a') },
            { u"\\Docs\\b.txt", Bytes(40000, 'b') },
        };
        for (const auto& [name, bytes] : files)
            device.write(name, bytes);

        CipherBatch encryption;
        for (const auto& [name, bytes] : files)
            ASSERT_EQ(encryption.encrypt(name, digest, nullptr), CipherResult::Ok);
        EXPECT_EQ(visibleNames(), (Paths { u"a.txt", u"b.txt" }));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(device.read(name), bytes);
        ASSERT_EQ(encryption.commit(), CipherResult::Ok);
        EXPECT_EQ(visibleNames(), (Paths { u"a.txt.kvenc", u"b.txt.kvenc" }));

        {
            CipherBatch decryption;
            // Decryption is also asked for by the plain name: "a.txt" here stands for
            // "a.txt.kvenc" on the device.
            for (const auto& [name, bytes] : files)
                ASSERT_EQ(decryption.decrypt(name, digest, nullptr), CipherResult::Ok);
            EXPECT_EQ(visibleNames(), (Paths { u"a.txt.kvenc", u"b.txt.kvenc" }));
        } // an uncommitted batch commits when it ends
        EXPECT_EQ(visibleNames(), (Paths { u"a.txt", u"b.txt" }));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(device.read(name), bytes);
    }

    // "a" encrypts to the name of the plain file "a.kvenc". A batch does what one file at a time
    // would: in one order both are encrypted, in the other "a" is refused because its output's
    // name is taken; never is either file lost.
    TEST_F(CipherBatchTest, OutputsTakingTheNameOfAnotherInputLoseNothing)
    {
        struct Case {
            const char* order;
            Paths encryptionOrder;
            std::vector<CipherResult> results;
            Paths encryptedNames;
        };
        const Case cases[] = {
            { "a.kvenc first", { u"\\Docs\\a.kvenc", u"\\Docs\\a" }, { CipherResult::Ok, CipherResult::Ok },
                { u"a.kvenc", u"a.kvenc.kvenc" } },
            { "a first", { u"\\Docs\\a", u"\\Docs\\a.kvenc" },
                { CipherResult::OutputExists, CipherResult::Ok }, { u"a", u"a.kvenc.kvenc" } },
        };
        const std::string second = "second, plain";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.order);
            // Each order starts from an empty folder; otherwise the files left by the case before
            // would take the output names.
            std::filesystem::remove_all(device.host(u"\\Docs"));
            device.write(u"\\Docs\\a", "first");
            device.write(u"\\Docs\\a.kvenc", second);
            {
                CipherBatch encryption;
                std::vector<CipherResult> results;
                for (const auto& name : c.encryptionOrder)
                    results.push_back(encryption.encrypt(name, digest, nullptr));
                // The commit succeeds even in the order where "a" was refused. The refusal is
                // reported by that file's encrypt call and does not hold back the other file.
                ASSERT_EQ(encryption.commit(), CipherResult::Ok);
                EXPECT_EQ(results, c.results);
            }
            EXPECT_EQ(visibleNames(), c.encryptedNames);
            // Decrypting every encrypted name in a batch brings both plain files back.
            CipherBatch decryption;
            // The listing is taken once before the loop, so files the batch works on cannot change
            // what is visited. After the first order it holds "a.kvenc" and "a.kvenc.kvenc", and
            // the second one's output needs the name the first one's input has.
            for (const auto& name : visibleNames()) {
                if (!name.ends_with(u".kvenc"))
                    continue;
                // Cuts the six characters of ".kvenc" once, from the end: "a.kvenc.kvenc" gives
                // "a.kvenc".
                const std::u16string plain = u"\\Docs\\" + name.substr(0, name.size() - 6);
                EXPECT_EQ(decryption.decrypt(plain, digest, nullptr), CipherResult::Ok);
            }
            ASSERT_EQ(decryption.commit(), CipherResult::Ok);
            EXPECT_EQ(visibleNames(), (Paths { u"a", u"a.kvenc" }));
            EXPECT_EQ(device.read(u"\\Docs\\a"), (Bytes { 'f', 'i', 'r', 's', 't' }));
            EXPECT_EQ(device.read(u"\\Docs\\a.kvenc"), Bytes(second.begin(), second.end()));
        }
    }

    // One file's output name is another's temporary name: the batch finishes the first file
    // before starting the second rather than let one replace the other.
    TEST_F(CipherBatchTest, AnOutputNamedLikeAPendingTemporaryFileWaitsForIt)
    {
        device.write(u"\\Docs\\a", "first");
        device.write(u"\\Docs\\a~kvtmp", "second");
        {
            CipherBatch encryption;
            // Frees the name "a~kvtmp" by turning that file into "a~kvtmp.kvenc", so that the next
            // batch can use it for its temporary file while encrypting "a".
            ASSERT_EQ(encryption.encrypt(u"\\Docs\\a~kvtmp", digest, nullptr), CipherResult::Ok);
            ASSERT_EQ(encryption.commit(), CipherResult::Ok);
        }
        CipherBatch batch;
        ASSERT_EQ(batch.encrypt(u"\\Docs\\a", digest, nullptr), CipherResult::Ok);
        // This output wants the name that the pending encryption of "a" may still hold, so the two
        // steps must be queued in this order to meet the clash.
        ASSERT_EQ(batch.decrypt(u"\\Docs\\a~kvtmp", digest, nullptr), CipherResult::Ok);
        ASSERT_EQ(batch.commit(), CipherResult::Ok);
        EXPECT_EQ(visibleNames(), (Paths { u"a.kvenc", u"a~kvtmp" }));
        EXPECT_EQ(device.read(u"\\Docs\\a~kvtmp"), (Bytes { 's', 'e', 'c', 'o', 'n', 'd' }));
        // An encrypted file is 32 bytes longer than its plain form: the 5 bytes of "first" become
        // 37.
        EXPECT_EQ(kernel::fileSize(u"\\Docs\\a.kvenc"), 5u + 32u);
    }

} // namespace
} // namespace kv
