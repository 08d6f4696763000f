#include "app/crypto/AesHardware.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

// Only these functions use the AES instructions; the rest of the program runs on any x86 processor.
#define KV_AES_TARGET __attribute__((target("aes,sse4.1")))
#define KV_AES_WIDE_TARGET __attribute__((target("aes,sse4.1,vaes,avx512f")))

namespace kv::aes {

namespace {

    constexpr int maxRounds = 14;
    // Blocks decrypted together: CBC decryption has no chain between blocks, so the
    // instructions' latency is hidden by keeping several blocks in flight.
    constexpr std::size_t decryptLanes = 8;

    struct RoundKeys {
        __m128i key[maxRounds + 1];
    };

    KV_AES_TARGET RoundKeys loadKeys(const std::uint8_t* schedule, int rounds)
    {
        RoundKeys keys;
        for (int i = 0; i <= rounds; ++i)
            keys.key[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(schedule + 16 * i));
        return keys;
    }

    KV_AES_TARGET inline __m128i load(const std::uint8_t* bytes)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    }

    KV_AES_TARGET inline void store(std::uint8_t* bytes, __m128i value)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value);
    }

    KV_AES_TARGET inline __m128i encryptOne(const RoundKeys& keys, int rounds, __m128i state)
    {
        state = _mm_xor_si128(state, keys.key[0]);
        for (int i = 1; i < rounds; ++i)
            state = _mm_aesenc_si128(state, keys.key[i]);
        return _mm_aesenclast_si128(state, keys.key[rounds]);
    }

    KV_AES_TARGET inline __m128i decryptOne(const RoundKeys& keys, int rounds, __m128i state)
    {
        state = _mm_xor_si128(state, keys.key[0]);
        for (int i = 1; i < rounds; ++i)
            state = _mm_aesdec_si128(state, keys.key[i]);
        return _mm_aesdeclast_si128(state, keys.key[rounds]);
    }

    // CBC encryption is one chain: each block waits for the one before, so its cost is the
    // chain's latency. Only the rounds stay on it: the next plain block and the first round key
    // are xored off the chain and folded into the last round key, so that the last round yields
    // the next block's whitened input, and the cipher block is recovered from it off the chain.
    // The round count is fixed when compiled, so the rounds unroll with their keys in registers.
    template<int Rounds>
    KV_AES_TARGET void encryptCbcChain(const std::uint8_t* schedule, std::uint8_t* chain,
        const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
    {
        if (blocks == 0)
            return;
        const RoundKeys keys = loadKeys(schedule, Rounds);
        __m128i state = _mm_xor_si128(_mm_xor_si128(load(in), keys.key[0]), load(chain));
        for (std::size_t i = 0; i + 1 < blocks; ++i) {
            // Read before block i is stored: in and out may be the same buffer.
            const __m128i nextInput = _mm_xor_si128(load(in + 16 * (i + 1)), keys.key[0]);
            for (int round = 1; round < Rounds; ++round)
                state = _mm_aesenc_si128(state, keys.key[round]);
            state = _mm_aesenclast_si128(state, _mm_xor_si128(keys.key[Rounds], nextInput));
            store(out + 16 * i, _mm_xor_si128(state, nextInput));
        }
        for (int round = 1; round < Rounds; ++round)
            state = _mm_aesenc_si128(state, keys.key[round]);
        state = _mm_aesenclast_si128(state, keys.key[Rounds]);
        store(out + 16 * (blocks - 1), state);
        store(chain, state);
    }

} // namespace

bool hardwareAesAvailable()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_AES) != 0 && (ecx & bit_SSE4_1) != 0;
}

bool wideHardwareAesAvailable()
{
    // The compiler's run-time check also asks the operating system whether it keeps the
    // 512-bit registers across task switches.
    return hardwareAesAvailable() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vaes");
}

KV_AES_TARGET void encryptBlocksWithHardware(
    const std::uint8_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const RoundKeys keys = loadKeys(schedule, rounds);
    for (std::size_t i = 0; i < blocks; ++i)
        store(out + 16 * i, encryptOne(keys, rounds, load(in + 16 * i)));
}

KV_AES_TARGET void decryptBlocksWithHardware(
    const std::uint8_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const RoundKeys keys = loadKeys(schedule, rounds);
    for (std::size_t i = 0; i < blocks; ++i)
        store(out + 16 * i, decryptOne(keys, rounds, load(in + 16 * i)));
}

KV_AES_TARGET void encryptCbcWithHardware(const std::uint8_t* schedule, int rounds, std::uint8_t* chain,
    const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    switch (rounds) {
    case 10:
        return encryptCbcChain<10>(schedule, chain, in, out, blocks);
    case 12:
        return encryptCbcChain<12>(schedule, chain, in, out, blocks);
    default:
        return encryptCbcChain<14>(schedule, chain, in, out, blocks);
    }
}

KV_AES_TARGET void decryptCbcWithHardware(const std::uint8_t* schedule, int rounds, std::uint8_t* chain,
    const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const RoundKeys keys = loadKeys(schedule, rounds);
    __m128i previous = load(chain);
    std::size_t i = 0;
    for (; i + decryptLanes <= blocks; i += decryptLanes) {
        __m128i cipher[decryptLanes];
        __m128i state[decryptLanes];
        for (std::size_t lane = 0; lane < decryptLanes; ++lane) {
            cipher[lane] = load(in + 16 * (i + lane));
            state[lane] = _mm_xor_si128(cipher[lane], keys.key[0]);
        }
        for (int round = 1; round < rounds; ++round) {
            for (std::size_t lane = 0; lane < decryptLanes; ++lane)
                state[lane] = _mm_aesdec_si128(state[lane], keys.key[round]);
        }
        for (std::size_t lane = 0; lane < decryptLanes; ++lane) {
            state[lane] = _mm_aesdeclast_si128(state[lane], keys.key[rounds]);
            state[lane] = _mm_xor_si128(state[lane], lane == 0 ? previous : cipher[lane - 1]);
        }
        // Every input block of this group is already in registers, so writing in place is safe.
        for (std::size_t lane = 0; lane < decryptLanes; ++lane)
            store(out + 16 * (i + lane), state[lane]);
        previous = cipher[decryptLanes - 1];
    }
    for (; i < blocks; ++i) {
        const __m128i cipher = load(in + 16 * i);
        store(out + 16 * i, _mm_xor_si128(decryptOne(keys, rounds, cipher), previous));
        previous = cipher;
    }
    store(chain, previous);
}

// Four blocks per instruction (VAES on 512-bit registers): four registers keep sixteen blocks
// in flight, twice the narrow path's, with a quarter of the instructions.
KV_AES_WIDE_TARGET void decryptCbcWithWideHardware(const std::uint8_t* schedule, int rounds,
    std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    constexpr std::size_t registers = 4;
    constexpr std::size_t groupBlocks = 4 * registers;
    __m512i keys[maxRounds + 1];
    for (int i = 0; i <= rounds; ++i)
        keys[i] = _mm512_maskz_broadcast_i32x4(
            0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(schedule + 16 * i)));
    // The ciphertext block before the group, in the top lane.
    __m512i previous = _mm512_inserti32x4(_mm512_setzero_si512(), load(chain), 3);
    std::size_t i = 0;
    for (; i + groupBlocks <= blocks; i += groupBlocks) {
        __m512i cipher[registers];
        __m512i state[registers];
        for (std::size_t r = 0; r < registers; ++r) {
            cipher[r] = _mm512_loadu_si512(in + 16 * (i + 4 * r));
            state[r] = _mm512_xor_si512(cipher[r], keys[0]);
        }
        for (int round = 1; round < rounds; ++round) {
            for (std::size_t r = 0; r < registers; ++r)
                state[r] = _mm512_aesdec_epi128(state[r], keys[round]);
        }
        for (std::size_t r = 0; r < registers; ++r) {
            // Each block's predecessor: the register's blocks moved up one lane, the block
            // before them entering at the bottom.
            const __m512i before
                = _mm512_maskz_alignr_epi64(0xFF, cipher[r], r == 0 ? previous : cipher[r - 1], 6);
            state[r] = _mm512_xor_si512(_mm512_aesdeclast_epi128(state[r], keys[rounds]), before);
        }
        // Every input block of this group is already in registers, so writing in place is safe.
        for (std::size_t r = 0; r < registers; ++r)
            _mm512_storeu_si512(out + 16 * (i + 4 * r), state[r]);
        previous = cipher[registers - 1];
    }
    store(chain, _mm512_maskz_extracti32x4_epi32(0xF, previous, 3));
    decryptCbcWithHardware(schedule, rounds, chain, in + 16 * i, out + 16 * i, blocks - i);
}

} // namespace kv::aes

#else

#include <cstdlib>

namespace kv::aes {

bool hardwareAesAvailable()
{
    return false;
}

bool wideHardwareAesAvailable()
{
    return false;
}

// Never reached: callers check hardwareAesAvailable() first.
void encryptBlocksWithHardware(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    std::abort();
}
void decryptBlocksWithHardware(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    std::abort();
}
void encryptCbcWithHardware(
    const std::uint8_t*, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    std::abort();
}
void decryptCbcWithHardware(
    const std::uint8_t*, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    std::abort();
}
void decryptCbcWithWideHardware(
    const std::uint8_t*, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t)
{
    std::abort();
}

} // namespace kv::aes

#endif
