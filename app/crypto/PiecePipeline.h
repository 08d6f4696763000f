#pragma once

// Moves the body of a file from one stream to another through a block transformation, in
// large pieces: big reads and writes keep the cipher, not the stream calls, the cost.

#include "app/crypto/FileCipher.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv {

// Called on each piece in order. Every piece but the last is a whole number of blocks; the
// last holds everything after them (more than one block when the total is), so a partial
// final block always shares a piece with the full block before it.
using PieceTransform = std::function<void(std::uint8_t* data, std::size_t size)>;

inline constexpr std::size_t pieceSize = 1024 * 1024;

// Reads exactly `total` bytes from `in` (fewer: ReadError), reporting each read to `sink`, and
// writes them transformed to `out` (short write: WriteError).
CipherResult pipePieces(kernel::Stream& in, kernel::Stream& out, std::uint64_t total, ProgressSink* sink,
    const PieceTransform& transform);

} // namespace kv
