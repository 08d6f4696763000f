/*
 * Reads the whole file into memory and hands its bytes to the image decoder; a step that fails
 * ends in an empty bitmap.
 */
#include "platform/shell/ImageFile.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"

#include <cstdint>
#include <vector>

namespace kv::shell {

gfx::Bitmap loadImageFile(std::u16string_view devicePath, const gfx::ImageLimits& limits)
{
    auto stream = kernel::Stream::open(devicePath, "rb");
    if (!stream)
        return {};
    // Checked before allocating, so an oversized file takes no buffer.
    const auto size = stream->size();
    if (!size || *size > limits.maxFileBytes)
        return {};
    std::vector<std::uint8_t> bytes(*size);
    if (stream->read(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return gfx::decodeImage(bytes, limits);
}

} // namespace kv::shell
