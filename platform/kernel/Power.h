#pragma once

// Power as programs see it: the battery and AC line (the extended power status), the power
// manager's system power state, and the processor's idle time. All of it is device state in devd,
// which devctl and tests set. Without a device the calls fail.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::kernel {

inline constexpr std::uint8_t acLineOffline = 0;
inline constexpr std::uint8_t acLineOnline = 1;
inline constexpr std::uint8_t batteryPercentUnknown = 255;

// The fields of the extended power status that the handheld's programs read.
struct PowerStatus {
    std::uint8_t acLineStatus = 255;
    std::uint8_t batteryFlag = 255;
    std::uint8_t batteryLifePercent = batteryPercentUnknown;
};
// With refresh the driver is asked now; without, the status is the one the last refreshing query
// saw (device-wide). False without a device.
bool getPowerStatus(PowerStatus& status, bool refresh);

// Power-state flags and the force option of the power manager.
inline constexpr std::uint32_t powerStateOn = 0x00010000;
inline constexpr std::uint32_t powerStateSuspend = 0x00200000;
inline constexpr std::uint32_t powerStateUnattended = 0x00400000;
inline constexpr std::uint32_t powerForce = 0x00001000;
// Names of the states: "on" (awake, screen lit), "unattended" (awake after a timed wake-up,
// screen dark), "suspend" (asleep).
inline constexpr std::u16string_view powerStateNameOn = u"on";
inline constexpr std::u16string_view powerStateNameUnattended = u"unattended";
inline constexpr std::u16string_view powerStateNameSuspend = u"suspend";

// The current state's name (at most `maxUnits` code units) and flags; the handheld's error value.
std::uint32_t getSystemPowerState(std::u16string& name, std::uint32_t& flags, std::size_t maxUnits = 31);
// Sets a state by name, or by its flag when the name is empty; the handheld's error value.
std::uint32_t setSystemPowerState(std::u16string_view name, std::uint32_t stateFlags, std::uint32_t options);

// Cumulative milliseconds the processor spent idle since boot; 0 without a device.
std::uint32_t idleTime();

} // namespace kv::kernel
