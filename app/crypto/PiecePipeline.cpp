#include "app/crypto/PiecePipeline.h"

#include "app/crypto/PieceRelay.h"
#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <thread>

namespace kv {

namespace {

    constexpr std::size_t block = 16;
    constexpr std::size_t slotBytes = pieceSize + block;
    // Enough for the reader and the writer each to work on one piece while the cipher works on
    // another, with a little slack for the disk's uneven pace.
    constexpr std::size_t slotsInFlight = 6;

    // The lengths of the pieces of a body, in order; each stage walks its own copy. When the
    // output does not start on a page, the first piece is shorter by the difference, so that
    // every later piece starts on a page of the file and can be written past the page cache.
    class PieceSequence {
    public:
        PieceSequence(std::uint64_t total, std::int64_t outputPosition)
            : remaining_(total)
        {
            const auto offPage = static_cast<std::size_t>(outputPosition) % kernel::directWriteAlignment;
            if (outputPosition >= 0 && offPage % block == 0)
                shortenFirstBy_ = offPage;
        }
        bool done() const { return remaining_ == 0; }
        std::size_t next()
        {
            const std::size_t piece = remaining_ <= slotBytes ? static_cast<std::size_t>(remaining_)
                                                              : pieceSize - shortenFirstBy_;
            shortenFirstBy_ = 0;
            remaining_ -= piece;
            return piece;
        }

    private:
        std::uint64_t remaining_;
        std::size_t shortenFirstBy_ = 0;
    };

    void report(ProgressSink* sink, std::size_t count)
    {
        if (sink != nullptr && count != 0)
            sink->onBytes(count);
    }

    CipherResult pipeOnThisThread(kernel::Stream& in, kernel::Stream& out, PieceSequence pieces,
        std::uint64_t total, ProgressSink* sink, const PieceTransform& transform)
    {
        PieceRelay relay(1, static_cast<std::size_t>(std::min<std::uint64_t>(total, slotBytes)));
        std::uint8_t* data = relay.data(0);
        while (!pieces.done()) {
            const std::size_t piece = pieces.next();
            const std::size_t got = in.read(data, piece);
            report(sink, got);
            if (got < piece)
                return CipherResult::ReadError;
            transform(data, piece);
            if (out.write(data, piece) != piece)
                return CipherResult::WriteError;
        }
        return CipherResult::Ok;
    }

    void readPieces(std::stop_token stop, PieceRelay& relay, kernel::Stream& in, PieceSequence pieces)
    {
        while (!pieces.done()) {
            const auto slot = relay.take(PieceRelay::Place::empty, stop);
            if (!slot)
                return;
            const std::size_t piece = pieces.next();
            relay.length(*slot) = in.read(relay.data(*slot), piece);
            if (relay.length(*slot) < piece) {
                relay.fail(CipherResult::ReadError);
                return;
            }
            relay.hand(*slot, PieceRelay::Place::read);
        }
    }

    void writePieces(std::stop_token stop, PieceRelay& relay, kernel::Stream& out, PieceSequence pieces)
    {
        while (!pieces.done()) {
            const auto slot = relay.take(PieceRelay::Place::transformed, stop);
            if (!slot)
                return;
            pieces.next();
            if (out.write(relay.data(*slot), relay.length(*slot)) != relay.length(*slot)) {
                relay.fail(CipherResult::WriteError);
                return;
            }
            relay.hand(*slot, PieceRelay::Place::empty);
        }
    }

    CipherResult pipeOverlapped(kernel::Stream& in, kernel::Stream& out, PieceSequence pieces,
        ProgressSink* sink, const PieceTransform& transform)
    {
        PieceRelay relay(slotsInFlight, slotBytes);
        // The writer thread can wait for the disk while the cipher works, so whole pieces skip
        // the page cache: no copy into it, and no cache pages to fill and later write back.
        out.setDirectWrites(true);
        // Declared after the relay, so that however this function is left, both threads are
        // asked to stop and joined before the buffers go.
        std::jthread reader(readPieces, std::ref(relay), std::ref(in), pieces);
        std::jthread writer(writePieces, std::ref(relay), std::ref(out), pieces);
        while (!pieces.done()) {
            const auto slot = relay.take(PieceRelay::Place::read);
            if (!slot)
                break;
            pieces.next();
            report(sink, relay.length(*slot));
            transform(relay.data(*slot), relay.length(*slot));
            relay.hand(*slot, PieceRelay::Place::transformed);
        }
        writer.join();
        reader.join();
        return relay.result();
    }

} // namespace

CipherResult pipePieces(kernel::Stream& in, kernel::Stream& out, std::uint64_t total, ProgressSink* sink,
    const PieceTransform& transform)
{
    const PieceSequence pieces(total, out.tell());
    return total < overlapFrom ? pipeOnThisThread(in, out, pieces, total, sink, transform)
                               : pipeOverlapped(in, out, pieces, sink, transform);
}

} // namespace kv
