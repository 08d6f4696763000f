#pragma once

// The part of the screen that changed between two pictures, and the binary message that carries
// it to the page:
//   offset 0  u32 change number (its low 32 bits)
//          4  u16 screen width, u16 screen height
//          8  u16 x, u16 y, u16 width, u16 height of the area
//         16  width * height pixels, RGBA, rows top to bottom
// all little-endian. A message whose screen size differs from the page's carries the whole screen.

#include "emulator/control/DeviceControl.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::emu::viewer {

struct ScreenArea {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const ScreenArea&) const = default;
    // The smallest area holding both.
    ScreenArea unite(const ScreenArea& other) const;
};

inline constexpr std::size_t screenUpdateHeaderBytes = 16;

ScreenArea wholeScreen(const DeviceControl::ScreenImage& image);

// The bounding box of the pixels that differ; the whole screen when the sizes differ; nullopt when
// nothing changed.
std::optional<ScreenArea> changedArea(
    const DeviceControl::ScreenImage& before, const DeviceControl::ScreenImage& after);

// The message for `area` of `image`, after `headroom` unused bytes the sender may write into.
std::vector<std::uint8_t> encodeScreenUpdate(
    const DeviceControl::ScreenImage& image, const ScreenArea& area, std::size_t headroom);

} // namespace kv::emu::viewer
