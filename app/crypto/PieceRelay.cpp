#include "app/crypto/PieceRelay.h"

#include <algorithm>

namespace kv {

PieceRelay::PieceRelay(std::size_t slots, std::size_t slotBytes)
    : buffers_(slots, std::vector<std::uint8_t>(slotBytes))
    , lengths_(slots, 0)
{
    for (std::size_t slot = 0; slot < slots; ++slot)
        waiting_[static_cast<std::size_t>(Place::empty)].push_back(slot);
}

PieceRelay::~PieceRelay()
{
    for (auto& buffer : buffers_)
        std::fill(buffer.begin(), buffer.end(), std::uint8_t { 0 });
}

std::optional<std::size_t> PieceRelay::take(Place place, std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    auto& queue = waiting_[static_cast<std::size_t>(place)];
    const bool ready
        = changed_.wait(lock, stop, [&] { return result_ != CipherResult::Ok || !queue.empty(); });
    if (!ready || result_ != CipherResult::Ok)
        return std::nullopt;
    const std::size_t slot = queue.front();
    queue.pop_front();
    return slot;
}

void PieceRelay::hand(std::size_t slot, Place to)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_[static_cast<std::size_t>(to)].push_back(slot);
    }
    changed_.notify_all();
}

void PieceRelay::fail(CipherResult result)
{
    {
        const std::lock_guard lock(mutex_);
        if (result_ == CipherResult::Ok)
            result_ = result;
    }
    changed_.notify_all();
}

CipherResult PieceRelay::result()
{
    const std::lock_guard lock(mutex_);
    return result_;
}

} // namespace kv
