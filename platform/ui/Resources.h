#pragma once

// A program's resources by number, as templates and controls refer to them: bitmaps (icons are
// bitmaps with a key colour) and strings. A program registers its built-in resources at start-up.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv::ui {

struct ImageResource {
    gfx::Bitmap bitmap;
    std::optional<gfx::ColorRef> keyColor; // pixels of this colour are left out when drawn
};

class Resources {
public:
    static void addImage(std::uint32_t id, ImageResource image);
    static void addString(std::uint32_t id, std::u16string text);
    // A null bitmap when there is none of that number.
    static ImageResource image(std::uint32_t id);
    static std::optional<std::u16string> string(std::uint32_t id);
};

} // namespace kv::ui
