#pragma once

// What the system tells programs about itself: memory status, the platform version, and the
// system parameters the suite reads and sets (platform type, work area).

#include <cstdint>
#include <string>

namespace kv::kernel {

// The global memory status, 32 bytes on the handheld (its first field says so).
struct MemoryStatus {
    std::uint32_t length = 32;
    std::uint32_t memoryLoad = 0;
    std::uint32_t totalPhysical = 0;
    std::uint32_t availablePhysical = 0;
    std::uint32_t totalPageFile = 0;
    std::uint32_t availablePageFile = 0;
    std::uint32_t totalVirtual = 0;
    std::uint32_t availableVirtual = 0;
};
// Fills everything but `length`; without a device the fields stay 0.
void globalMemoryStatus(MemoryStatus& status);

inline constexpr std::uint32_t platformIdWindowsCe = 3;
struct VersionInfo {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
};
// The handheld's version query; false without a device.
bool getVersion(VersionInfo& version);

// System-parameter requests and flags, with the handheld's numbers.
inline constexpr std::uint32_t parameterSetWorkArea = 47;
inline constexpr std::uint32_t parameterGetWorkArea = 48;
inline constexpr std::uint32_t parameterGetPlatformType = 257;
inline constexpr std::uint32_t parameterUpdateStore = 0x1;
inline constexpr std::uint32_t parameterSendChange = 0x2;

// The platform type string of request 257 ("PocketPC" on this handheld); false when it does not fit
// in `maxUnits` code units including the terminator.
bool platformType(std::u16string& type, std::size_t maxUnits = 260);

struct WorkArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const WorkArea&) const = default;
};
// Request 48; false without a device.
bool getWorkArea(WorkArea& area);
// Request 47 with its flags: parameterUpdateStore keeps it, parameterSendChange tells every
// top-level window (setting change, wParam 47). False when the area is empty or without a device.
bool setWorkArea(const WorkArea& area, std::uint32_t flags);

} // namespace kv::kernel
