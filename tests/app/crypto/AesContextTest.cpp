/*
 * Checks AES block and CBC operations on each selectable execution path, and how a file key is
 * built from a digest. The parameterised fixture picks one path through a static setter before a
 * test's contexts get their keys, and goes back to automatic selection afterwards. A context takes
 * its direction from the key set-up it was given, so the tests use separate contexts for
 * encryption and decryption. CBC calls share a 16-byte chain buffer that starts as the
 * initialisation vector and carries the last ciphertext block to the next call. Published vectors
 * anchor the results, and single-block calculations extend them to longer messages.
 */
#include "app/crypto/AesContext.h"
#include "app/crypto/KeyMaterial.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {
namespace {

    // Takes two digits per byte, so "0a1b" gives 0x0A, 0x1B. The i + 1 bound drops an odd last
    // digit and also keeps an empty string from being read. A pair that does not start with a
    // hexadecimal digit makes std::stoi throw.
    std::vector<std::uint8_t> fromHex(const std::string& hex)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return bytes;
    }

    // One key size's expected results. The round count follows the key length in 32-bit words plus
    // 6: 16 bytes are 4 words and give 10 rounds, 24 give 12, 32 give 14.
    struct KnownAnswer {
        const char* name;
        const char* key;
        int rounds;
        const char* ciphertext;
    };

    // FIPS-197 appendix C: the same plaintext under 128-, 192- and 256-bit keys.
    constexpr const char* fipsPlaintext = "00112233445566778899aabbccddeeff";
    // The order matters: the test of refused calls takes entry 2 for its 32-byte key.
    const KnownAnswer fipsVectors[] = {
        { "C1_Aes128", "000102030405060708090a0b0c0d0e0f", 10, "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { "C2_Aes192", "000102030405060708090a0b0c0d0e0f1011121314151617", 12,
            "dda97ca4864cdfe06eaf70a0ec0d7191" },
        { "C3_Aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 14,
            "8ea2b7ca516745bfeafc49904b496089" },
    };

    // Runs each test body once per path. The choice is static, not held by a context, so it would
    // outlast the test if it were not put back.
    class AesPathTest : public ::testing::TestWithParam<AesPath> {
    protected:
        void SetUp() override
        {
            // A skip returns from here before the path is set, and the test body is then not run;
            // TearDown still is. The table path has no processor requirement to check.
            if (GetParam() == AesPath::hardware && !AesContext::hardwareAvailable())
                GTEST_SKIP() << "processor has no AES instructions";
            if (GetParam() == AesPath::wideHardware && !AesContext::wideHardwareAvailable())
                GTEST_SKIP() << "processor has no AES instructions on 512-bit registers";
            AesContext::setPreferredPath(GetParam());
        }
        void TearDown() override { AesContext::setPreferredPath(AesPath::automatic); }
    };

    // For each key size, encrypts and decrypts one block with distinct buffers and then with the
    // same buffer as source and destination.
    TEST_P(AesPathTest, FipsVectorsEncryptAndDecryptSeparatelyAndInPlace)
    {
        const auto plain = fromHex(fipsPlaintext);
        for (const KnownAnswer& vector : fipsVectors) {
            SCOPED_TRACE(vector.name);
            const auto key = fromHex(vector.key);
            const auto expected = fromHex(vector.ciphertext);

            AesContext encryptor;
            ASSERT_TRUE(encryptor.setEncryptKey(key.data(), key.size()));
            // All paths must give the same ciphertext, so a silent fallback to another path would
            // pass the data checks; this comparison catches it.
            EXPECT_EQ(encryptor.path(), GetParam());
            EXPECT_EQ(encryptor.rounds(), vector.rounds);
            // The mode number tells the directions apart: 17 after an encryption set-up, 18 after
            // a decryption set-up.
            EXPECT_EQ(encryptor.mode(), 17u);
            std::vector<std::uint8_t> out(16);
            ASSERT_TRUE(encryptor.encryptBlock(plain.data(), out.data()));
            EXPECT_EQ(out, expected);
            // With source and destination the same, the block must be fully taken in before any of
            // the result is stored.
            std::vector<std::uint8_t> inPlace = plain;
            ASSERT_TRUE(encryptor.encryptBlock(inPlace.data(), inPlace.data()));
            EXPECT_EQ(inPlace, expected);

            AesContext decryptor;
            ASSERT_TRUE(decryptor.setDecryptKey(key.data(), key.size()));
            EXPECT_EQ(decryptor.mode(), 18u);
            ASSERT_TRUE(decryptor.decryptBlock(expected.data(), out.data()));
            EXPECT_EQ(out, plain);
            // inPlace holds the ciphertext from the encryption above, so this closes the round
            // trip on the engine's own output.
            ASSERT_TRUE(decryptor.decryptBlock(inPlace.data(), inPlace.data()));
            EXPECT_EQ(inPlace, plain);
        }
    }

    // Refused calls must return false and leave the caller's output as it was, whether the cause
    // is the direction or the key length.
    TEST_P(AesPathTest, WrongDirectionAndBadKeyLengthWriteNothing)
    {
        const auto key = fromHex(fipsVectors[2].key);
        const std::array<std::uint8_t, 16> input {};
        std::array<std::uint8_t, 16> out;
        // A non-zero pattern makes a stray write visible, even one that merely clears the buffer
        // or copies the zero input.
        out.fill(0xCC);
        const auto untouched = out;

        AesContext encryptor;
        ASSERT_TRUE(encryptor.setEncryptKey(key.data(), 32));
        EXPECT_FALSE(encryptor.decryptBlock(input.data(), out.data()));
        std::array<std::uint8_t, 16> chain {};
        EXPECT_FALSE(encryptor.decryptCbc(chain.data(), input.data(), out.data(), 1));
        EXPECT_EQ(out, untouched);

        AesContext decryptor;
        ASSERT_TRUE(decryptor.setDecryptKey(key.data(), 32));
        EXPECT_FALSE(decryptor.encryptBlock(input.data(), out.data()));
        EXPECT_EQ(out, untouched);

        // The lengths lie around the accepted 16, 24 and 32: none at all, one short of 16, one
        // between 16 and 24, and one on each side of 32. The key buffer holds 32 bytes, so 33 has
        // to be refused on its length before the key is read.
        for (const std::size_t length : { 0u, 15u, 20u, 31u, 33u }) {
            AesContext context;
            EXPECT_FALSE(context.setEncryptKey(key.data(), length)) << length;
            // Zero rounds marks a context without a usable key. The same context then tries the
            // other direction, so a refused encryption set-up is followed by a refused decryption
            // set-up.
            EXPECT_EQ(context.rounds(), 0);
            EXPECT_FALSE(context.encryptBlock(input.data(), out.data()));
            EXPECT_FALSE(context.setDecryptKey(key.data(), length)) << length;
            EXPECT_FALSE(context.decryptBlock(input.data(), out.data()));
            EXPECT_EQ(out, untouched);
        }
        // A failed set-up also withdraws an earlier good one.
        ASSERT_TRUE(encryptor.setEncryptKey(key.data(), 32));
        EXPECT_FALSE(encryptor.setEncryptKey(key.data(), 7));
        EXPECT_FALSE(encryptor.encryptBlock(input.data(), out.data()));
    }

    // NIST SP 800-38A F.2.5: CBC-AES256, four blocks. Checks the chaining and the eight- and
    // sixteen-block decryption groups (the message is repeated to get past one group).
    TEST_P(AesPathTest, CbcMatchesPublishedVectorWholeAndInPieces)
    {
        const auto key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
        const auto iv = fromHex("000102030405060708090a0b0c0d0e0f");
        const auto plain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                   "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
        const auto cipher = fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
        AesContext encryptor;
        ASSERT_TRUE(encryptor.setEncryptKey(key.data(), key.size()));
        // The chain is both input and output: it enters as the initialisation vector and must
        // leave as the last ciphertext block. A copy is used because iv is needed again for
        // decryption.
        std::vector<std::uint8_t> chain = iv;
        std::vector<std::uint8_t> out(plain.size());
        // The last argument counts blocks, not bytes: 4 stands for the 64 bytes of the vector.
        ASSERT_TRUE(encryptor.encryptCbc(chain.data(), plain.data(), out.data(), 4));
        EXPECT_EQ(out, cipher);
        EXPECT_EQ(chain, std::vector<std::uint8_t>(cipher.end() - 16, cipher.end()));

        // 40 blocks: the four vector blocks as ciphertext, then 36 blocks all different, decrypted
        // in place in one call and, separately, block by block; both must agree.
        std::vector<std::uint8_t> longCipher = cipher;
        // Adding the block number i >> 4 keeps the blocks distinct. Block b starts with 113 * b
        // modulo 256: 0, 113, 226, 83 and so on. With i * 7 alone the step would be 112, and
        // blocks 16 apart would be equal, which could hide a mix-up between groups.
        for (std::size_t i = 0; i < 36 * 16; ++i)
            longCipher.push_back(static_cast<std::uint8_t>(i * 7 + (i >> 4)));
        AesContext decryptor;
        ASSERT_TRUE(decryptor.setDecryptKey(key.data(), key.size()));
        std::vector<std::uint8_t> whole = longCipher;
        chain = iv;
        // In CBC each plaintext block needs the ciphertext block before it, which an in-place call
        // overwrites, so this call fails if a group does not keep its inputs. The 40 blocks make
        // two groups of sixteen and one of eight, or five of eight.
        ASSERT_TRUE(decryptor.decryptCbc(chain.data(), whole.data(), whole.data(), 40));
        // The published answer covers the first 64 bytes, and later ciphertext cannot affect them.
        // The other 36 blocks are checked through the block-by-block result.
        EXPECT_EQ(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 64), plain);
        std::vector<std::uint8_t> pieces(longCipher.size());
        std::vector<std::uint8_t> pieceChain = iv;
        // pieceChain links the 40 separate calls; starting any of them from iv again would spoil
        // that block.
        for (std::size_t block = 0; block < 40; ++block)
            ASSERT_TRUE(
                decryptor.decryptCbc(pieceChain.data(), &longCipher[16 * block], &pieces[16 * block], 1));
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(pieceChain, chain);
    }

    // Encryption's chain is written apart from single-block encryption, with the first and last
    // block of a call handled on their own; chaining single blocks by hand is the reference,
    // for every key size, in place and not, in one call and in calls of one and three blocks.
    TEST_P(AesPathTest, CbcEncryptionAgreesWithChainingSingleBlocksByHand)
    {
        constexpr std::size_t blocks = 40;
        std::vector<std::uint8_t> plain(16 * blocks);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<std::uint8_t>(i * 13 + (i >> 5));
        const auto iv = fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
        for (const KnownAnswer& vector : fipsVectors) {
            SCOPED_TRACE(vector.name);
            const auto key = fromHex(vector.key);
            AesContext encryptor;
            ASSERT_TRUE(encryptor.setEncryptKey(key.data(), key.size()));

            std::vector<std::uint8_t> expected(plain.size());
            std::array<std::uint8_t, 16> previous {};
            std::copy(iv.begin(), iv.end(), previous.begin());
            // Reference chain: each plaintext block is XORed with the previous ciphertext block,
            // or with the initialisation vector for block 0, and then encrypted. Writing the
            // result into previous makes it the input of the next round.
            for (std::size_t block = 0; block < blocks; ++block) {
                std::array<std::uint8_t, 16> mixed {};
                for (std::size_t i = 0; i < 16; ++i)
                    mixed[i] = plain[16 * block + i] ^ previous[i];
                ASSERT_TRUE(encryptor.encryptBlock(mixed.data(), previous.data()));
                std::copy(previous.begin(), previous.end(), expected.begin() + 16 * block);
            }
            // Whatever the split into calls, the chain must end as this block, or a further call
            // could not continue the message.
            const std::vector<std::uint8_t> lastBlock(expected.end() - 16, expected.end());

            // One call of 40 blocks, 40 calls of one, or 13 calls of three and a last call of one.
            // The separate and in-place runs each have their own chain, because every call
            // advances it.
            for (const std::size_t callBlocks : { blocks, std::size_t { 1 }, std::size_t { 3 } }) {
                SCOPED_TRACE(callBlocks);
                std::vector<std::uint8_t> apart(plain.size());
                std::vector<std::uint8_t> inPlace = plain;
                std::vector<std::uint8_t> apartChain = iv;
                std::vector<std::uint8_t> inPlaceChain = iv;
                for (std::size_t block = 0; block < blocks; block += callBlocks) {
                    // Shortens the last call: at block 39 with calls of three, min(3, 40 - 39) is
                    // 1, which keeps the call inside the buffers.
                    const std::size_t count = std::min(callBlocks, blocks - block);
                    ASSERT_TRUE(encryptor.encryptCbc(
                        apartChain.data(), &plain[16 * block], &apart[16 * block], count));
                    ASSERT_TRUE(encryptor.encryptCbc(
                        inPlaceChain.data(), &inPlace[16 * block], &inPlace[16 * block], count));
                }
                EXPECT_EQ(apart, expected);
                EXPECT_EQ(inPlace, expected);
                EXPECT_EQ(apartChain, lastBlock);
                EXPECT_EQ(inPlaceChain, lastBlock);
            }

            // No blocks: neither the chain nor the output changes.
            std::vector<std::uint8_t> chain = iv;
            std::vector<std::uint8_t> untouched(16, 0x5A);
            // A count of zero is a success, not an error, so callers need no special case for an
            // empty run.
            ASSERT_TRUE(encryptor.encryptCbc(chain.data(), plain.data(), untouched.data(), 0));
            EXPECT_EQ(chain, iv);
            EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 0x5A));
        }
    }

    // The generated names become part of the test names, so they must differ from each other and
    // hold only characters that GoogleTest accepts. The default branch names wideHardware, the one
    // listed value without its own case.
    INSTANTIATE_TEST_SUITE_P(EveryPath, AesPathTest,
        ::testing::Values(AesPath::table, AesPath::hardware, AesPath::wideHardware),
        [](const ::testing::TestParamInfo<AesPath>& param) {
            switch (param.param) {
            case AesPath::table:
                return std::string("Tables");
            case AesPath::hardware:
                return std::string("Instructions");
            default:
                return std::string("WideInstructions");
            }
        });

    // A file key is the 20 digest bytes followed by filler that does not depend on the digest.
    TEST(DeriveFileKey, DigestThenTheSameFillerForEveryDigest)
    {
        Digest first {};
        Digest second {};
        // The two digests differ at every position, 0x00 against 0xFF first and 0x13 against 0xEC
        // last, so any influence of the digest on the filler would be likely to show.
        for (std::size_t i = 0; i < first.size(); ++i) {
            first[i] = static_cast<std::uint8_t>(i);
            second[i] = static_cast<std::uint8_t>(0xFF - i);
        }
        const FileKey a = deriveFileKey(first);
        const FileKey b = deriveFileKey(second);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), a.begin()));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), b.begin()));
        EXPECT_TRUE(std::equal(a.begin() + 20, a.end(), b.begin() + 20));
        // Equal tails alone would also fit some other constant; this ties the tail to the
        // published accessor.
        const auto filler = fileKeyFiller();
        EXPECT_TRUE(std::equal(filler.begin(), filler.end(), a.begin() + 20));
    }

} // namespace
} // namespace kv
