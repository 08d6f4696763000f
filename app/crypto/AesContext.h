#pragma once

// One AES key schedule and its direction (FIPS-197). The round work runs either on the
// lookup tables or on the processor's AES instructions, picked at set-up; both give the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

enum class AesPath {
    automatic, // the widest AES instructions the processor has, else the tables
    table,
    hardware,
    wideHardware, // as hardware, but four blocks per instruction where blocks are independent (CBC
                  // decryption)
};

class AesContext {
public:
    static constexpr std::size_t blockSize = 16;
    static constexpr std::uint32_t encryptFlag = 1;
    static constexpr std::uint32_t decryptFlag = 2;

    AesContext() = default;
    ~AesContext();
    AesContext(const AesContext&) = delete;
    AesContext& operator=(const AesContext&) = delete;

    // Key length 16, 24 or 32 bytes; any other length leaves the context unusable and fails.
    bool setEncryptKey(const std::uint8_t* key, std::size_t length);
    bool setDecryptKey(const std::uint8_t* key, std::size_t length);

    // One 16-byte block; `in` and `out` may be the same buffer. Fails without writing when the
    // context was not set up for that direction.
    bool encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    bool decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // CBC over whole blocks, chained from `chain`, which ends as the last ciphertext block.
    // `in` and `out` may be the same buffer.
    bool encryptCbc(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
    bool decryptCbc(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;

    int rounds() const { return rounds_; }
    // Block length combined with the direction flag: 17 for encryption, 18 for decryption, 0 unset.
    std::uint32_t mode() const { return mode_; }
    // The path the block work takes; fixed at set-up.
    AesPath path() const { return path_; }

    static bool hardwareAvailable();
    static bool wideHardwareAvailable();
    // Which path later set-ups take; `wideHardware` falls back to `hardware`, and that to the
    // tables, on processors without them.
    // For tests and benchmarks that compare the two.
    static void setPreferredPath(AesPath path);

private:
    bool expandKey(const std::uint8_t* key, std::size_t length);
    void choosePath();
    void clear();

    std::array<std::uint32_t, 64> schedule_ {}; // 4 × (rounds + 1) words used
    int rounds_ = 0;
    std::uint32_t mode_ = 0;
    AesPath path_ = AesPath::table;
    // The same schedule as bytes in round-key order, for the AES instructions.
    alignas(16) std::array<std::uint8_t, 16 * 15> hardwareSchedule_ {};
};

} // namespace kv
