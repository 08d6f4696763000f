// Block throughput of the two AES paths: single blocks, CBC encryption (serial by nature) and
// CBC decryption (parallel across blocks).

#include "app/crypto/AesContext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// 65,536 bytes make exactly 4096 blocks of 16, so the block counts passed below leave no
// remainder.
constexpr std::size_t bufferSize = 64 * 1024;
// 32 bytes select AES-256, so every case here runs with the longest AES key size.
const std::array<std::uint8_t, 32> key = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 };

// Returns false once the benchmark is marked as skipped, and the caller must then leave before its
// timing loop. The table path needs no processor check.
bool choosePath(benchmark::State& state, kv::AesPath path)
{
    if (path == kv::AesPath::hardware && !kv::AesContext::hardwareAvailable()) {
        state.SkipWithError("processor has no AES instructions");
        return false;
    }
    if (path == kv::AesPath::wideHardware && !kv::AesContext::wideHardwareAvailable()) {
        state.SkipWithError("processor has no AES instructions on 512-bit registers");
        return false;
    }
    // The preference belongs to the class, not to one context, so each benchmark sets it again,
    // before it creates its own context.
    kv::AesContext::setPreferredPath(path);
    return true;
}

void singleBlocks(benchmark::State& state, kv::AesPath path, bool encrypt)
{
    if (!choosePath(state, path))
        return;
    kv::AesContext context;
    // The key is set up outside the loop, so the timing covers block work alone.
    encrypt ? context.setEncryptKey(key.data(), key.size()) : context.setDecryptKey(key.data(), key.size());
    std::array<std::uint8_t, 16> block {};
    for (auto _ : state) {
        // The block is overwritten in place and feeds the next call. Each call must wait for the
        // one before, so this measures the delay of one block, not how many can overlap.
        if (encrypt)
            context.encryptBlock(block.data(), block.data());
        else
            context.decryptBlock(block.data(), block.data());
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16);
}

void cbc(benchmark::State& state, kv::AesPath path, bool encrypt)
{
    if (!choosePath(state, path))
        return;
    kv::AesContext context;
    encrypt ? context.setEncryptKey(key.data(), key.size()) : context.setDecryptKey(key.data(), key.size());
    // The buffer is also transformed in place, so each pass works on the output of the last. The
    // contents do not matter for the timing, only the size.
    std::vector<std::uint8_t> buffer(bufferSize, 0x5A);
    std::array<std::uint8_t, 16> chain {};
    for (auto _ : state) {
        if (encrypt)
            context.encryptCbc(chain.data(), buffer.data(), buffer.data(), bufferSize / 16);
        else
            context.decryptCbc(chain.data(), buffer.data(), buffer.data(), bufferSize / 16);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Ten iterations count as 655,360 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bufferSize));
}

BENCHMARK_CAPTURE(singleBlocks, tables_encrypt, kv::AesPath::table, true);
BENCHMARK_CAPTURE(singleBlocks, tables_decrypt, kv::AesPath::table, false);
BENCHMARK_CAPTURE(singleBlocks, instructions_encrypt, kv::AesPath::hardware, true);
BENCHMARK_CAPTURE(singleBlocks, instructions_decrypt, kv::AesPath::hardware, false);
BENCHMARK_CAPTURE(cbc, tables_encrypt, kv::AesPath::table, true);
BENCHMARK_CAPTURE(cbc, tables_decrypt, kv::AesPath::table, false);
BENCHMARK_CAPTURE(cbc, instructions_encrypt, kv::AesPath::hardware, true);
BENCHMARK_CAPTURE(cbc, instructions_decrypt, kv::AesPath::hardware, false);
// The wide path is measured for decryption only: a CBC encryption block needs the ciphertext
// before it, so wide registers could not be filled with blocks of one chain.
BENCHMARK_CAPTURE(cbc, wide_instructions_decrypt, kv::AesPath::wideHardware, false);

} // namespace

BENCHMARK_MAIN();
