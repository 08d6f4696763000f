#pragma once

// The notification LED driver: how many LEDs there are and the settings request that switches one
// on or off. On phone editions LED 1 is the vibration device.

#include <cstdint>

namespace kv::shell {

inline constexpr std::uint32_t ledSettingsRequest = 2;
inline constexpr std::uint32_t ledOff = 0;
inline constexpr std::uint32_t ledOn = 1;
inline constexpr std::uint32_t vibrationLed = 1;

// 0 without a device.
std::uint32_t ledCount();
// The settings request (2) for LED `led`: state ledOn or ledOff. False for another request, an LED
// the device does not have, or without a device.
bool setLedDevice(std::uint32_t request, std::uint32_t led, std::uint32_t state);

} // namespace kv::shell
