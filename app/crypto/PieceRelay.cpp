/*
 * Passes slot numbers, not bytes, between threads. One mutex guards the queues and the result,
 * while buffers and lengths are reached without it, so a stage may touch a slot only between
 * taking it and handing it on. Every slot starts in the empty queue, and a recorded failure ends
 * all further takes.
 */
#include "app/crypto/PieceRelay.h"

#include "platform/kernel/DeviceFiles.h"

#include <cstring>
#include <new>

namespace kv {

namespace {

    constexpr std::align_val_t pageAlignment { kernel::directWriteAlignment };

} // namespace

void PieceRelay::AlignedDelete::operator()(std::uint8_t* bytes) const
{
    ::operator delete[](bytes, pageAlignment);
}

// Rounds the slot size up to the alignment, which keeps every slot's start aligned: with an
// alignment of 4096, 5000 bytes would take 8192.
PieceRelay::PieceRelay(std::size_t slots, std::size_t slotBytes)
    : stride_((slotBytes + kernel::directWriteAlignment - 1) / kernel::directWriteAlignment
        * kernel::directWriteAlignment)
    // Left uninitialised: every byte a stage hands on was read into it first.
    , storage_(static_cast<std::uint8_t*>(::operator new[](slots* stride_, pageAlignment)))
    , lengths_(slots, 0)
{
    for (std::size_t slot = 0; slot < slots; ++slot)
        waiting_[static_cast<std::size_t>(Place::empty)].push_back(slot);
}

PieceRelay::~PieceRelay()
{
    ::explicit_bzero(storage_.get(), lengths_.size() * stride_);
}

std::optional<std::size_t> PieceRelay::take(Place place, std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    const auto index = static_cast<std::size_t>(place);
    auto& queue = waiting_[index];
    const bool ready
        = arrived_[index].wait(lock, stop, [&] { return result_ != CipherResult::Ok || !queue.empty(); });
    // A failure wins over slots still queued, so a stage gets no further piece once another has
    // failed.
    if (!ready || result_ != CipherResult::Ok)
        return std::nullopt;
    const std::size_t slot = queue.front();
    queue.pop_front();
    return slot;
}

void PieceRelay::hand(std::size_t slot, Place to)
{
    const auto index = static_cast<std::size_t>(to);
    {
        const std::lock_guard lock(mutex_);
        waiting_[index].push_back(slot);
    }
    arrived_[index].notify_one();
}

void PieceRelay::fail(CipherResult result)
{
    {
        const std::lock_guard lock(mutex_);
        if (result_ == CipherResult::Ok)
            result_ = result;
    }
    for (auto& arrival : arrived_)
        arrival.notify_all();
}

CipherResult PieceRelay::result()
{
    const std::lock_guard lock(mutex_);
    return result_;
}

} // namespace kv
