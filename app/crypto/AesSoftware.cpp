/*
 * Encrypts and decrypts single 16-byte AES blocks by table lookup. A block is loaded as four
 * big-endian column words and XORed with the first round key; each middle round replaces all four
 * words through the T-tables, and a last round without column mixing writes the result. The caller
 * supplies the expanded schedule and the round count, the lookup tables come from tables(), and no
 * state is kept between calls.
 */
#include "app/crypto/AesSoftware.h"

#include "app/crypto/AesTables.h"

namespace kv::aes {

namespace {

    std::uint32_t loadWord(const std::uint8_t* bytes)
    {
        // Each byte is widened before its shift, because it would otherwise become a signed int,
        // which cannot hold 0x80 << 24. Bytes 01 02 03 04 give 0x01020304.
        return std::uint32_t { bytes[0] } << 24 | std::uint32_t { bytes[1] } << 16
            | std::uint32_t { bytes[2] } << 8 | bytes[3];
    }

    void storeWord(std::uint8_t* bytes, std::uint32_t word)
    {
        bytes[0] = static_cast<std::uint8_t>(word >> 24);
        bytes[1] = static_cast<std::uint8_t>(word >> 16);
        bytes[2] = static_cast<std::uint8_t>(word >> 8);
        bytes[3] = static_cast<std::uint8_t>(word);
    }

    constexpr std::uint32_t byte0(std::uint32_t w)
    {
        return w >> 24;
    }
    constexpr std::uint32_t byte1(std::uint32_t w)
    {
        return (w >> 16) & 0xFF;
    }
    constexpr std::uint32_t byte2(std::uint32_t w)
    {
        return (w >> 8) & 0xFF;
    }
    constexpr std::uint32_t byte3(std::uint32_t w)
    {
        return w & 0xFF;
    }

} // namespace

// Reads 4 * (rounds + 1) words from rk, so 44 for 10 rounds. The whole input is loaded before the
// first store, so in and out may be the same block.
void encryptBlockWithTables(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out)
{
    const Tables& t = tables();
    const auto& te0 = t.te[0];
    const auto& te1 = t.te[1];
    const auto& te2 = t.te[2];
    const auto& te3 = t.te[3];
    std::uint32_t s0 = loadWord(in) ^ rk[0];
    std::uint32_t s1 = loadWord(in + 4) ^ rk[1];
    std::uint32_t s2 = loadWord(in + 8) ^ rk[2];
    std::uint32_t s3 = loadWord(in + 12) ^ rk[3];
    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        // Taking the bytes from s0, s1, s2 and s3 in turn is ShiftRows; the tables supply SubBytes
        // and MixColumns. All four sums read the old state, so it is replaced after the last of
        // them.
        const std::uint32_t t0 = te0[byte0(s0)] ^ te1[byte1(s1)] ^ te2[byte2(s2)] ^ te3[byte3(s3)] ^ rk[0];
        const std::uint32_t t1 = te0[byte0(s1)] ^ te1[byte1(s2)] ^ te2[byte2(s3)] ^ te3[byte3(s0)] ^ rk[1];
        const std::uint32_t t2 = te0[byte0(s2)] ^ te1[byte1(s3)] ^ te2[byte2(s0)] ^ te3[byte3(s1)] ^ rk[2];
        const std::uint32_t t3 = te0[byte0(s3)] ^ te1[byte1(s0)] ^ te2[byte2(s1)] ^ te3[byte3(s2)] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto& f = t.teFinal;
    const auto last
        = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t key) {
              // The table repeats the S-box byte four times and the mask picks its place: 0x53
              // looks up 0xEDEDEDED, which as byte1 leaves 0x00ED0000.
              return (f[byte0(a)] & 0xFF000000u) ^ (f[byte1(b)] & 0x00FF0000u) ^ (f[byte2(c)] & 0x0000FF00u)
                  ^ (f[byte3(d)] & 0x000000FFu) ^ key;
          };
    storeWord(out, last(s0, s1, s2, s3, rk[0]));
    storeWord(out + 4, last(s1, s2, s3, s0, rk[1]));
    storeWord(out + 8, last(s2, s3, s0, s1, rk[2]));
    storeWord(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void decryptBlockWithTables(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out)
{
    const Tables& t = tables();
    const auto& td0 = t.td[0];
    const auto& td1 = t.td[1];
    const auto& td2 = t.td[2];
    const auto& td3 = t.td[3];
    std::uint32_t s0 = loadWord(in) ^ rk[0];
    std::uint32_t s1 = loadWord(in + 4) ^ rk[1];
    std::uint32_t s2 = loadWord(in + 8) ^ rk[2];
    std::uint32_t s3 = loadWord(in + 12) ^ rk[3];
    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        // The source words step backwards here (s0, s3, s2, s1), which undoes ShiftRows. The
        // tables apply InvMixColumns before the key is added, so the middle round keys must have
        // been through it too; an encryption schedule would give wrong output.
        const std::uint32_t t0 = td0[byte0(s0)] ^ td1[byte1(s3)] ^ td2[byte2(s2)] ^ td3[byte3(s1)] ^ rk[0];
        const std::uint32_t t1 = td0[byte0(s1)] ^ td1[byte1(s0)] ^ td2[byte2(s3)] ^ td3[byte3(s2)] ^ rk[1];
        const std::uint32_t t2 = td0[byte0(s2)] ^ td1[byte1(s1)] ^ td2[byte2(s0)] ^ td3[byte3(s3)] ^ rk[2];
        const std::uint32_t t3 = td0[byte0(s3)] ^ td1[byte1(s2)] ^ td2[byte2(s1)] ^ td3[byte3(s0)] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto& f = t.tdFinal;
    const auto last
        = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t key) {
              return (f[byte0(a)] & 0xFF000000u) ^ (f[byte1(b)] & 0x00FF0000u) ^ (f[byte2(c)] & 0x0000FF00u)
                  ^ (f[byte3(d)] & 0x000000FFu) ^ key;
          };
    storeWord(out, last(s0, s3, s2, s1, rk[0]));
    storeWord(out + 4, last(s1, s0, s3, s2, rk[1]));
    storeWord(out + 8, last(s2, s1, s0, s3, rk[2]));
    storeWord(out + 12, last(s3, s2, s1, s0, rk[3]));
}

} // namespace kv::aes
