#pragma once

// The Bluetooth utility library's radio mode, on the handhelds whose stack has it (the profile says
// so; the others drive their radio through the stack's tray window). Results are the handheld's
// error values.

#include <cstdint>

namespace kv::shell {

inline constexpr std::uint32_t bluetoothOff = 0;
inline constexpr std::uint32_t bluetoothConnectable = 1;
inline constexpr std::uint32_t bluetoothDiscoverable = 2;

// errorNotSupported on a handheld without the utility library, or without a device.
std::uint32_t bthGetMode(std::uint32_t& mode);
// errorInvalidParameter for a mode other than the three.
std::uint32_t bthSetMode(std::uint32_t mode);

} // namespace kv::shell
