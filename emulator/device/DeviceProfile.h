#pragma once

// The hardware a device folder emulates, as stored in its device.json.

#include "emulator/control/ControlResult.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv::emu {

struct DeviceProfile {
    std::string name;
    std::uint32_t screenWidth = 0; // pixels, portrait
    std::uint32_t screenHeight = 0; // pixels, portrait
    std::uint32_t dpi = 0;
    std::uint32_t platformMajorVersion = 0; // 4 or 5
    bool phoneEdition = false;
    std::string locale;
    std::uint64_t memoryBytes = 0;

    bool operator==(const DeviceProfile&) const = default;
};

inline constexpr std::string_view defaultProfileName = "vga";

// Every profile a device can be created with; the first is the default.
std::span<const DeviceProfile> deviceProfiles();
std::optional<DeviceProfile> findDeviceProfile(std::string_view name);

std::string profileToJson(const DeviceProfile& profile);
ControlResult<DeviceProfile> profileFromJson(std::string_view json);

// Reads `device.json` of the device folder `dir`.
ControlResult<DeviceProfile> readDeviceProfile(const std::filesystem::path& dir);

} // namespace kv::emu
