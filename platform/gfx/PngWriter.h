#pragma once

// PNG output for screenshots: 8-bit RGB, no timestamp or other varying chunk, so the same
// pixels always give the same bytes.

#include "platform/gfx/Surface.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv::gfx {

// Empty when the surface is invalid or encoding fails.
std::vector<std::uint8_t> encodePng(const Surface& pixels);
// Writes through a temporary file renamed over the target; false on any failure.
bool writePngFile(const std::filesystem::path& file, const Surface& pixels);

} // namespace kv::gfx
