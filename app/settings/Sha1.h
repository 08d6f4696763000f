#pragma once

// SHA-1 (FIPS 180-1) written out in the program: the digest file and the file keys depend on it,
// and the handheld has no library to lean on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

class Sha1 {
public:
    using Words = std::array<std::uint32_t, 5>;

    Sha1() { reset(); }

    void reset();
    // Input after the result was taken, or beyond 2^64 - 1 bits, marks the state corrupted.
    void update(std::span<const std::uint8_t> bytes);
    // The chaining words H0..H4; nullopt once corrupted. Repeated calls return the same words.
    std::optional<Words> result();

    bool corrupted() const { return corrupted_; }
    bool computed() const { return computed_; }

private:
    void processBlock();
    void padMessage();

    Words hash_ {};
    std::uint32_t lengthLow_ = 0; // message length in bits, as two 32-bit halves
    std::uint32_t lengthHigh_ = 0;
    std::array<std::uint8_t, 64> block_ {};
    std::size_t blockIndex_ = 0;
    bool computed_ = false;
    bool corrupted_ = false;
};

} // namespace kv
