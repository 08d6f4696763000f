#pragma once

// The buffers of a piece pipeline and the three places a buffer waits between its stages:
// empty (for the reader), read (for the transformation), transformed (for the writer). Each
// stage takes buffers from one place in order and hands them on to the next, so pieces keep
// their order and at most `slots` of them are in flight. Any stage may fail the relay, which
// wakes every stage that waits.

#include "app/crypto/FileCipher.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace kv {

class PieceRelay {
public:
    enum class Place { empty, read, transformed };

    PieceRelay(std::size_t slots, std::size_t slotBytes);
    ~PieceRelay(); // wipes every buffer: plain text does not outlive the relay
    PieceRelay(const PieceRelay&) = delete;
    PieceRelay& operator=(const PieceRelay&) = delete;

    // The next buffer waiting at `place`; nullopt once the relay failed or `stop` is requested.
    std::optional<std::size_t> take(Place place, std::stop_token stop = {});
    void hand(std::size_t slot, Place to);
    // The first failure is the relay's result; later ones are consequences of it.
    void fail(CipherResult result);
    CipherResult result();

    // Each buffer starts on a page, so whole pieces can be written past the page cache.
    std::uint8_t* data(std::size_t slot) { return storage_.get() + slot * stride_; }
    std::size_t& length(std::size_t slot) { return lengths_[slot]; }

private:
    struct AlignedDelete {
        void operator()(std::uint8_t* bytes) const;
    };

    static constexpr std::size_t placeCount = 3;
    std::mutex mutex_;
    // One per place: only one stage takes from each, so a hand-over wakes that stage alone.
    std::array<std::condition_variable_any, placeCount> arrived_;
    std::array<std::deque<std::size_t>, placeCount> waiting_;
    std::size_t stride_;
    std::unique_ptr<std::uint8_t[], AlignedDelete> storage_;
    std::vector<std::size_t> lengths_;
    CipherResult result_ = CipherResult::Ok;
};

} // namespace kv
