// Feeds arbitrary bytes to the content-sniffing entry point the image-file loader uses.
#include "platform/gfx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kv::gfx::Bitmap image = kv::gfx::decodeImage(std::span<const std::uint8_t>(data, size));
    if (image && (image.width() <= 0 || image.height() <= 0))
        __builtin_trap();
    return 0;
}
