#pragma once

// The fixed bytes every encrypted file depends on: the key filler that stretches a 20-byte
// password digest to an AES-256 key, and the check value whose encryption heads each file.
// Changing either makes every existing file unreadable.

#include "app/settings/PasswordStore.h"

#include <array>
#include <cstdint>

namespace kv {

using FileKey = std::array<std::uint8_t, 32>;
using CheckValue = std::array<std::uint8_t, 16>;

// Digest bytes 0..19 unchanged, then the 12-byte filler.
FileKey deriveFileKey(const Digest& digest);
std::array<std::uint8_t, 12> fileKeyFiller();
CheckValue checkValue();

} // namespace kv
