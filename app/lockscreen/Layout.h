#pragma once

// Layout records: where a control or a skin image goes, in 96-dpi logical units. Screens keep them
// in constant tables, one for portrait and one for landscape, and use the one for the current
// orientation.
//
//   inline constexpr LayoutRecord portrait[] = { { 1, 10, 20, 45, 45 } };
//   inline constexpr LayoutRecord landscape[] = { { 1, 200, 20, 45, 45 } };
//   inline constexpr LayoutPair buttons { portrait, landscape };

#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <span>

namespace kv {

struct LayoutRecord {
    std::int32_t id = 0; // control identifier or skin image number
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct LayoutPair {
    std::span<const LayoutRecord> portrait;
    std::span<const LayoutRecord> landscape;

    std::span<const LayoutRecord> forOrientation(bool landscapeScreen) const
    {
        return landscapeScreen ? landscape : portrait;
    }
    // The table for the screen as it is now.
    std::span<const LayoutRecord> current() const;
};

// The record's rectangle in pixels: each edge is converted on its own, so neighbours that share an
// edge in logical units share it in pixels too.
gfx::Rect toPixels(const LayoutRecord& record);
// The same for a rectangle in logical units.
gfx::Rect toPixels(const gfx::Rect& logical);

} // namespace kv
