#pragma once

// Image files come from outside (skins, backgrounds): every decoder checks these before it
// allocates anything for the pixels.

#include <cstddef>

namespace kv::gfx {

struct ImageLimits {
    int maxWidth = 8192;
    int maxHeight = 8192;
    std::size_t maxPixelBytes = 64u * 1024 * 1024;
    std::size_t maxFileBytes = 32u * 1024 * 1024;

    bool allows(long long width, long long height) const
    {
        return width > 0 && height > 0 && width <= maxWidth && height <= maxHeight
            && static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4
            <= maxPixelBytes;
    }
};

} // namespace kv::gfx
