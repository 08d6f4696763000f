#pragma once

// Decoding of image files into opaque 32-bit bitmaps, the format recognised by content.
// Anything malformed, unsupported or beyond the limits gives the null bitmap: "no image".

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageLimits.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace kv::gfx {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Gif };

ImageFormat detectImageFormat(std::span<const std::uint8_t> bytes);

Bitmap decodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
// Reads a host file; a missing, unreadable or oversized file gives no image.
Bitmap loadImageFile(const std::filesystem::path& file, const ImageLimits& limits = {});

Bitmap decodeBmp(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
Bitmap decodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
Bitmap decodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
// The first frame, on the logical screen's canvas.
Bitmap decodeGif(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});

} // namespace kv::gfx
