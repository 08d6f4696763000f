#include "app/crypto/PiecePipeline.h"

#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <vector>

namespace kv {

namespace {

    constexpr std::size_t block = 16;

    std::size_t nextPieceSize(std::uint64_t remaining)
    {
        return remaining <= pieceSize + block ? static_cast<std::size_t>(remaining) : pieceSize;
    }

} // namespace

CipherResult pipePieces(kernel::Stream& in, kernel::Stream& out, std::uint64_t total, ProgressSink* sink,
    const PieceTransform& transform)
{
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(total, pieceSize + block)));
    CipherResult result = CipherResult::Ok;
    for (std::uint64_t remaining = total; remaining > 0;) {
        const std::size_t piece = nextPieceSize(remaining);
        const std::size_t got = in.read(buffer.data(), piece);
        if (sink != nullptr && got != 0)
            sink->onBytes(got);
        if (got < piece) {
            result = CipherResult::ReadError;
            break;
        }
        transform(buffer.data(), piece);
        if (out.write(buffer.data(), piece) != piece) {
            result = CipherResult::WriteError;
            break;
        }
        remaining -= piece;
    }
    std::fill(buffer.begin(), buffer.end(), 0); // plain text does not outlive the call
    return result;
}

} // namespace kv
