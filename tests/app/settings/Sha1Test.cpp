/*
 * Checks Sha1 against well-known digests and pins its order of calls. Input goes in through any
 * number of update() calls, and result() finishes the hash and can be asked again. More input
 * after that marks the object corrupted until reset() makes it usable for a new message.
 */
#include "app/settings/Sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kv {
namespace {

    // Joins the five words into 40 lower-case digits. %08x keeps leading zeros, so 0x5A prints as
    // 0000005a, and the buffer holds eight digits and the terminator.
    std::string hexWords(const Sha1::Words& words)
    {
        std::string text;
        char buffer[9];
        for (const std::uint32_t word : words) {
            std::snprintf(buffer, sizeof(buffer), "%08x", word);
            text += buffer;
        }
        return text;
    }

    // The span only borrows the text. A temporary string passed in lives until the end of the full
    // expression, which covers the update() call it is made for.
    std::span<const std::uint8_t> bytesOf(const std::string& text)
    {
        return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
    }

    struct StandardVector {
        const char* name;
        std::string message;
        int repeat;
        const char* digest;
    };

    TEST(Sha1, StandardVectors)
    {
        // At 55 bytes, one padding byte and the 8-byte length make exactly 64, one block; at 56
        // they make 65 and spill over.
        const StandardVector vectors[] = {
            { "empty", "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
            { "abc", "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
            { "448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
                "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
            { "a million a", std::string(1000, 'a'), 1000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
            // 55 and 56 bytes: the length still fits the last block, or needs one more.
            { "55 bytes", std::string(55, 'a'), 1, "c1c8bbdc22796e28c0e15163d20899b65621d65a" },
            { "56 bytes", std::string(56, 'a'), 1, "c2db330f6083854c99d4b5bfb6e8f29f201be699" },
        };
        for (const StandardVector& vector : vectors) {
            SCOPED_TRACE(vector.name);
            Sha1 sha;
            // 1000 is not a multiple of 64 (15 × 64 + 40), so in the long vector blocks also
            // straddle calls.
            for (int i = 0; i < vector.repeat; ++i)
                sha.update(bytesOf(vector.message));
            const auto result = sha.result();
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(hexWords(*result), vector.digest);
            EXPECT_TRUE(sha.computed());
        }
    }

    TEST(Sha1, SplitInputGivesTheSameResultAsOneCall)
    {
        const std::string message(200, 'x');
        Sha1 whole;
        whole.update(bytesOf(message));
        Sha1 pieces;
        // 200 bytes make 28 pieces of 7 and a last one of 4, so block boundaries at 64 and 128
        // fall inside a piece.
        for (std::size_t offset = 0; offset < message.size(); offset += 7)
            pieces.update(bytesOf(message.substr(offset, 7)));
        EXPECT_EQ(whole.result(), pieces.result());
    }

    TEST(Sha1, InputAfterResultCorruptsTheState)
    {
        Sha1 sha;
        sha.update(bytesOf("abc"));
        const auto first = sha.result();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(sha.result(), first); // asking again changes nothing
        sha.update(bytesOf("d"));
        EXPECT_TRUE(sha.corrupted());
        EXPECT_FALSE(sha.result().has_value());
        sha.reset();
        sha.update(bytesOf("abc"));
        EXPECT_EQ(sha.result(), first);
    }

} // namespace
} // namespace kv
