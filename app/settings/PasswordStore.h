#pragma once

// The unlock password is kept only as a 20-byte digest in "\Windows\Config.bin".
// The digest is SHA-1 of the UTF-16LE code units plus the terminator, each 32-bit
// chaining word stored least significant byte first. It is also the short-term file key material.

#include <array>
#include <cstdint>
#include <string_view>

namespace kv {

using Digest = std::array<std::uint8_t, 20>;

namespace PasswordStore {

    inline constexpr std::u16string_view digestFilePath = u"\\Windows\\Config.bin";

    Digest computeDigest(std::u16string_view password);
    // True only when 20 bytes were read; `out` is left untouched otherwise.
    bool readDigest(Digest& out);
    // Replaces the digest file atomically; returns false (old file intact) when it cannot be written.
    bool writeDigest(std::u16string_view newPassword);
    // True exactly when a digest was read and equals computeDigest(typed).
    bool verifyPassword(std::u16string_view typed);
    // Keeps one more stream open on the digest file ("r+"); released by closeAllStreams().
    void holdDigestFile();

} // namespace PasswordStore
} // namespace kv
