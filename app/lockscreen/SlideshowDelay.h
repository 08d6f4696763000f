#pragma once

// The slideshow's delay as the Images List accepts it. A list file holding anything else (damaged,
// or written by hand) is held to this range, so the slideshow timer neither spins nor overflows.

#include <algorithm>
#include <cstdint>

namespace kv {

inline constexpr std::int32_t shortestSlideshowDelay = 1; // seconds
inline constexpr std::int32_t longestSlideshowDelay = 99999;

inline std::uint32_t slideshowDelayMs(std::int32_t seconds)
{
    return static_cast<std::uint32_t>(std::clamp(seconds, shortestSlideshowDelay, longestSlideshowDelay))
        * 1000u;
}

} // namespace kv
