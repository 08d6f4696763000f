/*
 * Computes the AES lookup tables at compile time and hands out one shared, read-only copy. The
 * S-box and its inverse are filled first, since the round tables are derived from both, and the
 * static assertions then compare a few entries with known values during the build.
 */
#include "app/crypto/AesTables.h"

namespace kv::aes {

namespace {

    constexpr std::uint32_t rotateRight(std::uint32_t value, int bits)
    {
        // bits must be 1 to 31: with 0 the left shift would be by 32, which is undefined, hence
        // the separate case for k == 0 in buildTables().
        return (value >> bits) | (value << (32 - bits));
    }

    constexpr std::uint8_t rotateLeft8(std::uint8_t value, int bits)
    {
        return static_cast<std::uint8_t>((value << bits) | (value >> (8 - bits)));
    }

    constexpr std::uint8_t fieldInverse(std::uint8_t x)
    {
        if (x == 0)
            return 0;
        // x^254 = x^-1 in GF(2^8).
        std::uint8_t result = 1;
        std::uint8_t power = x;
        // Square-and-multiply: 254 is binary 11111110, so x^2, x^4 and so on up to x^128 are
        // multiplied together and x itself is left out.
        for (int exponent = 254; exponent != 0; exponent >>= 1) {
            if (exponent & 1)
                result = multiply(result, power);
            power = multiply(power, power);
        }
        return result;
    }

    constexpr Tables buildTables()
    {
        Tables t {};
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t b = fieldInverse(static_cast<std::uint8_t>(x));
            const std::uint8_t s = static_cast<std::uint8_t>(
                b ^ rotateLeft8(b, 1) ^ rotateLeft8(b, 2) ^ rotateLeft8(b, 3) ^ rotateLeft8(b, 4) ^ 0x63);
            t.sbox[x] = s;
            t.inverseSbox[s] = static_cast<std::uint8_t>(x);
        }
        std::uint8_t rc = 1;
        for (std::size_t i = 1; i < t.roundConstant.size(); ++i) {
            t.roundConstant[i] = rc;
            rc = multiply(rc, 2);
        }
        // This cannot join the first loop, which fills inverseSbox in the order of s and completes
        // it at its end.
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t s = t.sbox[x];
            // For x = 0, s is 0x63 and the word is 0xC66363A5; te[1][0] is then 0xA5C66363.
            const std::uint32_t te0 = std::uint32_t { multiply(s, 2) } << 24 | std::uint32_t { s } << 16
                | std::uint32_t { s } << 8 | multiply(s, 3);
            const std::uint8_t si = t.inverseSbox[x];
            const std::uint32_t td0 = std::uint32_t { multiply(si, 14) } << 24
                | std::uint32_t { multiply(si, 9) } << 16 | std::uint32_t { multiply(si, 13) } << 8
                | multiply(si, 11);
            for (int k = 0; k < 4; ++k) {
                t.te[k][x] = k == 0 ? te0 : rotateRight(te0, 8 * k);
                t.td[k][x] = k == 0 ? td0 : rotateRight(td0, 8 * k);
            }
            t.teFinal[x] = std::uint32_t { s } * 0x01010101u;
            t.tdFinal[x] = std::uint32_t { si } * 0x01010101u;
        }
        return t;
    }

    constexpr Tables builtTables = buildTables();

    static_assert(builtTables.sbox[0x00] == 0x63 && builtTables.sbox[0x53] == 0xED);
    static_assert(builtTables.inverseSbox[0x63] == 0x00 && builtTables.roundConstant[10] == 0x36);

} // namespace

const Tables& tables()
{
    return builtTables;
}

} // namespace kv::aes
