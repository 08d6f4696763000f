#pragma once

// The device clock as programs see it: tick count, wall time and sleeping. All of it comes
// from devd, so a manual device clock governs programs too. Without a device, the host clock.

#include <cstdint>

namespace kv::kernel {

// The handheld's broken-down time (SYSTEMTIME): month 1-12, day of week 0 = Sunday.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    bool operator==(const SystemTime&) const = default;
};

inline constexpr std::uint32_t infinite = 0xffffffff;

// Milliseconds since the device booted; wraps after 49.7 days like the handheld's.
std::uint32_t tickCount();
SystemTime localTime();
SystemTime systemTime(); // UTC
// Local time minus UTC in milliseconds, from one reading of the clock (the zone's bias).
std::int64_t localOffsetMs();
// Suspends this thread for device time; 0 only yields, `infinite` never returns.
void sleep(std::uint32_t milliseconds);

// Milliseconds since 1970-01-01 in the same time zone as the result.
SystemTime toSystemTime(std::int64_t millisecondsSinceEpoch);
std::int64_t fromSystemTime(const SystemTime& time);

} // namespace kv::kernel
