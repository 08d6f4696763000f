/*
 * Hashes a byte stream with SHA-1 in 64-byte blocks, so the input may arrive in pieces of any
 * size. update gathers bytes in block_ and lets processBlock mix each full block into hash_;
 * result pads the message through padMessage and hands out hash_. Between calls blockIndex_ stays
 * below 64, which leaves room for the next byte. Once a result was taken, reset must come before a
 * new message.
 */
#include "app/settings/Sha1.h"

namespace kv {

namespace {

    // bits must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined.
    constexpr std::uint32_t rotateLeft(std::uint32_t value, int bits)
    {
        return (value << bits) | (value >> (32 - bits));
    }

} // namespace

void Sha1::reset()
{
    hash_ = { 0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u };
    lengthLow_ = 0;
    lengthHigh_ = 0;
    blockIndex_ = 0;
    computed_ = false;
    corrupted_ = false;
}

void Sha1::update(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || corrupted_)
        return;
    if (computed_) {
        corrupted_ = true;
        return;
    }
    for (const std::uint8_t byte : bytes) {
        block_[blockIndex_++] = byte;
        lengthLow_ += 8;
        // The low half wraps to 0 after 2^32 bits, that is 2^29 bytes, and carries into the high
        // half.
        if (lengthLow_ == 0) {
            ++lengthHigh_;
            if (lengthHigh_ == 0) {
                corrupted_ = true;
                return;
            }
        }
        if (blockIndex_ == block_.size())
            processBlock();
    }
}

std::optional<Sha1::Words> Sha1::result()
{
    if (corrupted_)
        return std::nullopt;
    // Padding changes hash_, so it runs once; later calls return the kept words.
    if (!computed_) {
        padMessage();
        block_.fill(0); // the message is not kept once hashed
        lengthLow_ = 0;
        lengthHigh_ = 0;
        computed_ = true;
    }
    return hash_;
}

void Sha1::processBlock()
{
    std::array<std::uint32_t, 80> w {};
    for (std::size_t t = 0; t < 16; ++t) {
        w[t] = std::uint32_t { block_[t * 4] } << 24 | std::uint32_t { block_[t * 4 + 1] } << 16
            | std::uint32_t { block_[t * 4 + 2] } << 8 | std::uint32_t { block_[t * 4 + 3] };
    }
    for (std::size_t t = 16; t < 80; ++t)
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = hash_[0], b = hash_[1], c = hash_[2], d = hash_[3], e = hash_[4];
    for (std::size_t t = 0; t < 80; ++t) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = rotateLeft(a, 5) + f + e + w[t] + k;
        // The order matters: each variable is copied onward before it is overwritten.
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    hash_[0] += a;
    hash_[1] += b;
    hash_[2] += c;
    hash_[3] += d;
    hash_[4] += e;
    blockIndex_ = 0;
}

void Sha1::padMessage()
{
    block_[blockIndex_++] = 0x80;
    // A 55-byte tail plus the marker ends at 56 and leaves 8 bytes for the length; a 56-byte tail
    // ends at 57, so the length moves to a second block.
    if (blockIndex_ > 56) {
        while (blockIndex_ < 64)
            block_[blockIndex_++] = 0;
        processBlock();
    }
    while (blockIndex_ < 56)
        block_[blockIndex_++] = 0;
    for (int i = 0; i < 4; ++i) {
        block_[56 + i] = static_cast<std::uint8_t>(lengthHigh_ >> (24 - 8 * i));
        block_[60 + i] = static_cast<std::uint8_t>(lengthLow_ >> (24 - 8 * i));
    }
    processBlock();
}

} // namespace kv
