#pragma once

// The processor's idle time on the tick timeline. The emulated processor is idle unless something
// makes it busy: each input event keeps it busy for a moment, and a load set from the console takes
// its share of every millisecond. The inactivity monitor reads the sum once a second.

#include <cstdint>

namespace kv::devd {

class IdleMeter {
public:
    // How long one input event keeps the processor busy.
    static constexpr std::uint64_t inputBusyMs = 500;

    // Idle milliseconds up to tick `now` (ticks never run backwards).
    std::uint64_t idleAt(std::uint64_t now);
    // An input event at tick `now`.
    void input(std::uint64_t now);
    // The share (0-100 %) of every millisecond the processor is busy from tick `now` on.
    void setLoad(std::uint64_t now, std::uint32_t percent);
    std::uint32_t load() const { return loadPercent_; }

private:
    void catchUp(std::uint64_t now);

    std::uint64_t measuredUntil_ = 0;
    std::uint64_t busyUntil_ = 0;
    // Idle time in hundredths of a millisecond, so a partial load loses nothing to rounding.
    std::uint64_t idleHundredths_ = 0;
    std::uint32_t loadPercent_ = 0;
};

} // namespace kv::devd
