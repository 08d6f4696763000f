#pragma once

// The rounds on the processor's AES instructions. Only call these when hardwareAesAvailable().
// Schedules are round keys as bytes; the decryption schedule is the equivalent inverse cipher's.

#include <cstddef>
#include <cstdint>

namespace kv::aes {

bool hardwareAesAvailable();
// The AES instructions on 512-bit registers as well, four blocks per instruction.
bool wideHardwareAesAvailable();

void encryptBlocksWithHardware(
    const std::uint8_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void decryptBlocksWithHardware(
    const std::uint8_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void encryptCbcWithHardware(const std::uint8_t* schedule, int rounds, std::uint8_t* chain,
    const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void decryptCbcWithHardware(const std::uint8_t* schedule, int rounds, std::uint8_t* chain,
    const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
// Only when wideHardwareAesAvailable().
void decryptCbcWithWideHardware(const std::uint8_t* schedule, int rounds, std::uint8_t* chain,
    const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

} // namespace kv::aes
