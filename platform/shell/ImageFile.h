#pragma once

// The shell's image-file loader: a BMP, JPEG, GIF or PNG file by device path, the format told by
// its content. A missing, unreadable, oversized, truncated or corrupt file gives no image.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageLimits.h"

#include <string_view>

namespace kv::shell {

gfx::Bitmap loadImageFile(std::u16string_view devicePath, const gfx::ImageLimits& limits = {});

} // namespace kv::shell
