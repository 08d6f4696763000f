#include "app/crypto/PiecePipeline.h"

#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <array>
#include <future>
#include <vector>

namespace kv {

namespace {

    constexpr std::size_t block = 16;

    std::size_t nextPieceSize(std::uint64_t remaining)
    {
        return remaining <= pieceSize + block ? static_cast<std::size_t>(remaining) : pieceSize;
    }

    struct IoOutcome {
        bool written = true;
        std::size_t read = 0;
    };

} // namespace

CipherResult pipePieces(kernel::Stream& in, kernel::Stream& out, std::uint64_t total, ProgressSink* sink,
    const PieceTransform& transform)
{
    if (total == 0)
        return CipherResult::Ok;
    // One piece being transformed, one being written, one being read.
    std::array<std::vector<std::uint8_t>, 3> buffers;
    std::array<std::size_t, 3> sizes {};
    const auto report = [sink](std::size_t count) {
        if (sink != nullptr && count != 0)
            sink->onBytes(count);
    };

    std::uint64_t unread = total;
    sizes[0] = nextPieceSize(unread);
    buffers[0].resize(sizes[0]);
    const std::size_t first = in.read(buffers[0].data(), sizes[0]);
    report(first);
    CipherResult result = first < sizes[0] ? CipherResult::ReadError : CipherResult::Ok;
    unread -= sizes[0];

    for (std::size_t k = 0; result == CipherResult::Ok; ++k) {
        const std::size_t current = k % 3;
        const std::size_t previous = (k + 2) % 3;
        const std::size_t next = (k + 1) % 3;
        const bool writePrevious = k > 0;
        sizes[next] = unread > 0 ? nextPieceSize(unread) : 0;
        buffers[next].resize(std::max(buffers[next].size(), sizes[next]));

        const auto io = [&, previous, next, writePrevious] {
            IoOutcome outcome;
            if (writePrevious)
                outcome.written = out.write(buffers[previous].data(), sizes[previous]) == sizes[previous];
            if (outcome.written && sizes[next] > 0)
                outcome.read = in.read(buffers[next].data(), sizes[next]);
            return outcome;
        };
        // Without a thread to spare, the same work runs after the transformation instead.
        std::future<IoOutcome> pending;
        const bool anyIo = writePrevious || sizes[next] > 0;
        if (anyIo)
            pending = std::async(std::launch::async | std::launch::deferred, io);
        transform(buffers[current].data(), sizes[current]);
        const IoOutcome outcome = anyIo ? pending.get() : IoOutcome {};

        if (!outcome.written) {
            result = CipherResult::WriteError;
        } else if (sizes[next] == 0) {
            if (out.write(buffers[current].data(), sizes[current]) != sizes[current])
                result = CipherResult::WriteError;
            break;
        } else {
            report(outcome.read);
            if (outcome.read < sizes[next])
                result = CipherResult::ReadError;
            unread -= sizes[next];
        }
    }
    for (auto& buffer : buffers)
        std::fill(buffer.begin(), buffer.end(), 0); // plain text does not outlive the call
    return result;
}

} // namespace kv
