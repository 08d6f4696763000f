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
            for (const auto& [name, bytes] : files)
                ASSERT_EQ(decryption.decrypt(name, digest, nullptr), CipherResult::Ok);
            EXPECT_EQ(visibleNames(), (Paths { u"a.txt.kvenc", u"b.txt.kvenc" }));
        } // an uncommitted batch commits when it ends
        EXPECT_EQ(visibleNames(), (Paths { u"a.txt", u"b.txt" }));
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(device.read(name), bytes);
    }

    // "a" encrypts to the name of the plain file "a.kvenc"; in a batch both are read before
    // either output is moved into place, so neither may be lost whatever the order.
    TEST_F(CipherBatchTest, OutputsTakingTheNameOfAnotherInputLoseNothing)
    {
        const Paths orders[] = { { u"\\Docs\\a", u"\\Docs\\a.kvenc" }, { u"\\Docs\\a.kvenc", u"\\Docs\\a" } };
        for (const auto& encryptionOrder : orders) {
            for (const auto& decryptionOrder : orders) {
                std::filesystem::remove_all(device.host(u"\\Docs"));
                device.write(u"\\Docs\\a", "first");
                device.write(u"\\Docs\\a.kvenc", "second, plain");
                {
                    CipherBatch encryption;
                    for (const auto& name : encryptionOrder)
                        ASSERT_EQ(encryption.encrypt(name, digest, nullptr), CipherResult::Ok);
                    ASSERT_EQ(encryption.commit(), CipherResult::Ok);
                }
                EXPECT_EQ(visibleNames(), (Paths { u"a.kvenc", u"a.kvenc.kvenc" }));
                CipherBatch decryption;
                for (const auto& name : decryptionOrder)
                    ASSERT_EQ(decryption.decrypt(name, digest, nullptr), CipherResult::Ok);
                ASSERT_EQ(decryption.commit(), CipherResult::Ok);
                EXPECT_EQ(visibleNames(), (Paths { u"a", u"a.kvenc" }));
                EXPECT_EQ(device.read(u"\\Docs\\a"), (Bytes { 'f', 'i', 'r', 's', 't' }));
                const std::string second = "second, plain";
                EXPECT_EQ(device.read(u"\\Docs\\a.kvenc"), Bytes(second.begin(), second.end()));
            }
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
            ASSERT_EQ(encryption.encrypt(u"\\Docs\\a~kvtmp", digest, nullptr), CipherResult::Ok);
            ASSERT_EQ(encryption.commit(), CipherResult::Ok);
        }
        CipherBatch batch;
        ASSERT_EQ(batch.encrypt(u"\\Docs\\a", digest, nullptr), CipherResult::Ok);
        ASSERT_EQ(batch.decrypt(u"\\Docs\\a~kvtmp", digest, nullptr), CipherResult::Ok);
        ASSERT_EQ(batch.commit(), CipherResult::Ok);
        EXPECT_EQ(visibleNames(), (Paths { u"a.kvenc", u"a~kvtmp" }));
        EXPECT_EQ(device.read(u"\\Docs\\a~kvtmp"), (Bytes { 's', 'e', 'c', 'o', 'n', 'd' }));
        EXPECT_EQ(kernel::fileSize(u"\\Docs\\a.kvenc"), 5u + 32u);
    }

} // namespace
} // namespace kv
