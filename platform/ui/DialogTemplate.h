#pragma once

// A dialog as constant data: its caption, style, font and rectangle, and one row per control with
// its id, class, text, style and rectangle in dialog units (resource number for an icon or bitmap
// static). Creating a dialog and laying it out again from a second template read the same rows.
//
//   inline constexpr ui::DialogItem waitItems[] = {
//       { 1149, ui::controlClass::staticText, u"", ui::style::visible | ui::style::staticCenter,
//           { 4, 4, 80, 30 } },
//   };
//   inline constexpr ui::DialogTemplate waitTemplate { u"", ui::style::popup, { u"Tahoma", 8 },
//       { 0, 0, 88, 38 }, waitItems };

#include <cstdint>
#include <span>
#include <string_view>

namespace kv::ui {

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogFont {
    std::u16string_view face;
    int pointSize = 0;
};

struct DialogItem {
    std::uint32_t id = 0;
    std::u16string_view className;
    std::u16string_view text;
    std::uint32_t style = 0;
    DialogRect rect;
    std::uint32_t resource = 0; // an icon or bitmap static's image, by resource number
};

struct DialogTemplate {
    std::u16string_view caption;
    std::uint32_t style = 0;
    DialogFont font;
    DialogRect rect;
    std::span<const DialogItem> items;
    std::uint32_t exStyle = 0;
};

} // namespace kv::ui
