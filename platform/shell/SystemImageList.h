#pragma once

// The shell's small-icon image list: one icon per kind of item (a folder, a file, and files of a
// few known types by extension), shared by every list and tree view of the process that shows
// files. The icons are drawn for the screen's small-icon size, sharp at 96 and 192 dpi, with
// magenta (0xFF00FF) left out.

#include "platform/ui/ImageList.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kv::shell {

// The icons' indexes in the shared list.
namespace systemIcon {
    inline constexpr int folder = 0;
    inline constexpr int file = 1;
    inline constexpr int image = 2;
    inline constexpr int sound = 3;
    inline constexpr int text = 4;
    inline constexpr int encrypted = 5;
    inline constexpr int program = 6;
    inline constexpr int count = 7;
} // namespace systemIcon

inline constexpr gfx::ColorRef systemIconKeyColor = 0xFF00FF;

// Made at first use for the small-icon size of that moment; it lives until the process ends.
const ui::ImageList& systemSmallIcons();
// The icon for an item: folders by their attribute, files by their extension (ignoring case),
// anything else the generic file.
int systemIconIndex(std::u16string_view path, std::uint32_t attributes);

namespace detail {
    // One rendered icon: its pixel size and its PNG bytes.
    struct SystemIconArt {
        int size = 0;
        std::span<const std::uint8_t> bytes;
    };
    // Every icon at 16 pixels in index order, then every icon at 32 pixels.
    std::span<const SystemIconArt> systemIconArt();
} // namespace detail

} // namespace kv::shell
