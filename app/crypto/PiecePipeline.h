#pragma once

// Moves the body of a file from one stream to another through a block transformation, in
// large pieces: big reads and writes keep the cipher, not the stream calls, the cost. A long
// body is read, transformed and written at the same time (a reader thread, the calling thread
// and a writer thread, handing pieces through a few buffers), so that a large file costs about
// its slowest stage rather than the sum of all three.

#include "app/crypto/FileCipher.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv {

// Called on each piece in order, always on the calling thread. Every piece but the last is a
// whole number of blocks; the last holds everything after them (more than one block when the
// total is), so a partial final block always shares a piece with the full block before it. The
// first piece may be shorter than the others, so that they start on a page of the output.
using PieceTransform = std::function<void(std::uint8_t* data, std::size_t size)>;

inline constexpr std::size_t pieceSize = 1024 * 1024;
// Bodies shorter than this are done on the calling thread alone: a few pieces gain less from
// the overlap than two threads cost, and lists of many small files are common.
inline constexpr std::uint64_t overlapFrom = 4 * pieceSize;

// Reads exactly `total` bytes from `in` (fewer, or a failed read: ReadError) and writes them
// transformed to `out` (short write: WriteError), reporting each piece to `sink` on the calling
// thread as it is transformed. Stops every stage at the first failure; an exception from the
// transformation leaves the same way, after both threads ended. No plain text outlives the call
// in its buffers. The streams are not touched by anyone else while it runs.
CipherResult pipePieces(kernel::Stream& in, kernel::Stream& out, std::uint64_t total, ProgressSink* sink,
    const PieceTransform& transform);

} // namespace kv
