#pragma once

// The program's images, rendered from app/res/skin at build time and compiled in.

#include "platform/ui/ResourceTable.h"

#include <span>

namespace kv::res {

// The 45 built-in skin images and the program logo, as raw data by resource number.
std::span<const ui::RawDataResource> skinImages();
// The command bars' button strips (by their tool bars' numbers) and the sort arrows, as bitmaps.
std::span<const ui::BitmapResource> toolBarImages();

} // namespace kv::res
