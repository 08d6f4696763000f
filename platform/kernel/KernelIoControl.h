#pragma once

// The kernel's control call, for the one request the suite makes of it (reboot), and the
// clean-reboot flag that turns the next reboot into a hard reset: the object store and the
// registry go back to the factory state.

#include <cstdint>
#include <span>

namespace kv::kernel {

inline constexpr std::uint32_t ioctlHalReboot = 0x0101003C;

// Marks the next reboot as clean (a hard reset).
void setCleanRebootFlag();
// The reboot request restarts the device and does not return. Other codes fail with
// errorNotSupported (as the last-error value in `error`); false without a device.
bool kernelIoControl(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
    std::uint32_t& bytesReturned, std::uint32_t& error);

} // namespace kv::kernel
