/*
 * Sums idle time lazily: each call first settles the span since the last one under the old load
 * and busy period, then changes them.
 */
#include "emulator/devd/IdleMeter.h"

#include <algorithm>

namespace kv::devd {

void IdleMeter::catchUp(std::uint64_t now)
{
    if (now <= measuredUntil_)
        return;
    // From 1000 to 2000, busy until 1500 at 20 % load: 500 free ms times 80 adds 40000 hundredths,
    // or 400 ms.
    const std::uint64_t busyEnd = std::clamp(busyUntil_, measuredUntil_, now);
    const std::uint64_t free = now - busyEnd;
    idleHundredths_ += free * (100 - loadPercent_);
    measuredUntil_ = now;
}

std::uint64_t IdleMeter::idleAt(std::uint64_t now)
{
    catchUp(now);
    return idleHundredths_ / 100;
}

void IdleMeter::input(std::uint64_t now)
{
    catchUp(now);
    busyUntil_ = std::max(busyUntil_, now + inputBusyMs);
}

void IdleMeter::setLoad(std::uint64_t now, std::uint32_t percent)
{
    catchUp(now);
    loadPercent_ = std::min<std::uint32_t>(percent, 100);
}

} // namespace kv::devd
