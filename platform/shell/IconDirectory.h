#pragma once

// The named icons a program file carries, in a small directory of our own that the build stores in
// the program's ".kvicons" section, so that the shell can show a program's icon without running it.
// Each icon is a name and a few square PNG images of different pixel sizes whose transparent areas
// are painted in the icon's key colour:
//
//   "KVIC"  u16 version (1)  u16 icon count (1..64)
//   per icon:  u8 name length (1..64), the name (ASCII letters, digits, '_', '-'),
//              u32 key colour (0x00BBGGRR), u8 image count (1..8),
//              per image: u16 pixel size (1..256), u32 byte count (1..), the PNG bytes
//
// Numbers are little-endian. Names are unique ignoring case. Nothing may follow the last image.

#include "platform/gfx/Color.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::shell {

inline constexpr std::string_view programIconSection = ".kvicons";
// A directory is read whole; nothing an icon needs comes near this.
inline constexpr std::size_t maxIconDirectoryBytes = 1024 * 1024;
inline constexpr int maxProgramIconSize = 256;

struct IconImageData {
    int size = 0;
    std::span<const std::uint8_t> png;
};

struct IconDirectoryEntry {
    std::string name;
    gfx::ColorRef keyColor = 0;
    std::vector<IconImageData> images;
};

// The directory's bytes; nullopt when an entry breaks the rules above.
std::optional<std::vector<std::uint8_t>> encodeIconDirectory(std::span<const IconDirectoryEntry> icons);
// The icons, their images pointing into `bytes`; nullopt for anything malformed.
std::optional<std::vector<IconDirectoryEntry>> parseIconDirectory(std::span<const std::uint8_t> bytes);

// The entry named `name` ignoring case, or the first icon for an empty name; nullptr when absent.
const IconDirectoryEntry* findIcon(std::span<const IconDirectoryEntry> icons, std::string_view name);
// The image to draw at `size` pixels: that size, else the smallest larger one, else the largest.
const IconImageData* bestIconImage(const IconDirectoryEntry& icon, int size);

} // namespace kv::shell
