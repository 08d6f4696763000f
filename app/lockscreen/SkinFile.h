#pragma once

// The external skin file: a text file the user writes or copies onto the device.
//
//   Korvalo Skin Signature
//   0xFF 0xC8 0x00                 text colour: red, green, blue in hexadecimal
//   pwd_back.jpg                   45 image files, in the skin table's order, each relative
//   ...                            to the skin file's folder
//
// Lines end with a line feed; carriage returns are dropped. Lines after the 47th are ignored.

#include "app/lockscreen/SkinImages.h"
#include "platform/gfx/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct SkinFile {
    gfx::ColorRef textColor = skin::builtinTextColor;
    std::vector<std::u16string> files; // full device paths, in table order
};

// Longest line the reader takes; a longer line makes the skin unusable rather than being cut in
// two names, which would give every later image the wrong role.
inline constexpr std::size_t skinLineLimit = 255;
// Shortest image line accepted.
inline constexpr std::size_t skinShortestImageLine = 6;
inline constexpr std::u16string_view skinSignature = u"Korvalo Skin Signature";

// nullopt when the file cannot be opened or is not a complete skin file.
std::optional<SkinFile> readSkinFile(std::u16string_view devicePath);

// The colour line "0x%X 0x%X 0x%X": each blank of the pattern matches any run of white space
// (none included) and each number may carry a sign and a further "0x"; every number taken modulo
// 256. nullopt unless all three numbers are read.
std::optional<gfx::ColorRef> parseSkinColorLine(std::u16string_view line);

} // namespace kv
