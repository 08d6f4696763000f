#pragma once

// The constant tables of AES (FIPS-197): S-box, inverse S-box, round constants and the
// T-tables of the table-driven rounds. Built by the compiler from the field arithmetic, so
// there are no hand-typed kilobytes to get wrong.

#include <array>
#include <cstdint>

namespace kv::aes {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;

struct Tables {
    ByteTable sbox;
    ByteTable inverseSbox;
    std::array<std::uint8_t, 11> roundConstant; // index 1..10 used
    // Encryption rounds: te[0][x] = (2·S[x], S[x], S[x], 3·S[x]) big-endian; te[k] = te[0] rotated right by
    // 8k.
    std::array<WordTable, 4> te;
    // Final encryption round: S[x] in every byte.
    WordTable teFinal;
    // Inverse rounds: td[0][x] = (14·S'[x], 9·S'[x], 13·S'[x], 11·S'[x]); td[k] rotated as above.
    std::array<WordTable, 4> td;
    // Final inverse round: S'[x] in every byte.
    WordTable tdFinal;
};

const Tables& tables();

// GF(2^8) multiplication with the AES polynomial x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1)
            product ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
        b >>= 1;
    }
    return product;
}

// InvMixColumns of one big-endian column word, for the equivalent inverse cipher's key schedule.
constexpr std::uint32_t inverseMixColumn(std::uint32_t column)
{
    const std::uint8_t a0 = static_cast<std::uint8_t>(column >> 24);
    const std::uint8_t a1 = static_cast<std::uint8_t>(column >> 16);
    const std::uint8_t a2 = static_cast<std::uint8_t>(column >> 8);
    const std::uint8_t a3 = static_cast<std::uint8_t>(column);
    const auto row = [](std::uint8_t x0, std::uint8_t x1, std::uint8_t x2, std::uint8_t x3) {
        return static_cast<std::uint32_t>(
            multiply(x0, 14) ^ multiply(x1, 11) ^ multiply(x2, 13) ^ multiply(x3, 9));
    };
    return row(a0, a1, a2, a3) << 24 | row(a1, a2, a3, a0) << 16 | row(a2, a3, a0, a1) << 8
        | row(a3, a0, a1, a2);
}

} // namespace kv::aes
