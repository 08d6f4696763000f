#pragma once

// The table-driven rounds: 16 lookups and XORs per round; the decryption schedule is the
// equivalent inverse cipher's.

#include <cstdint>

namespace kv::aes {

void encryptBlockWithTables(
    const std::uint32_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out);
void decryptBlockWithTables(
    const std::uint32_t* schedule, int rounds, const std::uint8_t* in, std::uint8_t* out);

} // namespace kv::aes
