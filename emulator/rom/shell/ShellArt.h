#pragma once

// The shell's own look: its colours, fonts and the few pictures it draws in code (the start
// icon and the input-panel glyph), all scaled from 96-dpi units.

#include "platform/gfx/Color.h"
#include "platform/gfx/DeviceContext.h"

namespace kv::rom::art {

inline constexpr gfx::ColorRef barColor = gfx::rgb(0x14, 0x3C, 0x78);
inline constexpr gfx::ColorRef barTextColor = gfx::rgb(0xFF, 0xFF, 0xFF);
inline constexpr gfx::ColorRef todayBackground = gfx::rgb(0xF4, 0xF7, 0xFB);
inline constexpr gfx::ColorRef todayHeader = gfx::rgb(0x2E, 0x6D, 0xB4);
inline constexpr gfx::ColorRef todayText = gfx::rgb(0x1E, 0x28, 0x37);
inline constexpr gfx::ColorRef todayDetail = gfx::rgb(0x5A, 0x68, 0x7A);
inline constexpr gfx::ColorRef todayRule = gfx::rgb(0xC8, 0xD4, 0xE4);
inline constexpr gfx::ColorRef menuBackground = gfx::rgb(0xFF, 0xFF, 0xFF); // program icons' matte
inline constexpr gfx::ColorRef accent = gfx::rgb(0xF2, 0x8C, 0x28);
inline constexpr gfx::ColorRef panelColor = gfx::rgb(0xD5, 0xDC, 0xE6);
inline constexpr gfx::ColorRef keyColor = gfx::rgb(0xFF, 0xFF, 0xFF);
inline constexpr gfx::ColorRef keyEdge = gfx::rgb(0x8A, 0x96, 0xA8);
inline constexpr gfx::ColorRef keyHeld = gfx::rgb(0xFF, 0xE0, 0xB8);

// Tahoma at a 96-dpi pixel height, bold or not, for the screen's resolution.
gfx::Font shellFont(int logicalHeight, bool bold, int dpi);

// The start icon: an orange tile with a white sun, centred in `area`, its cut corners in the colour
// it lies on.
void drawStartIcon(gfx::DeviceContext& context, const gfx::Rect& area, int dpi, gfx::ColorRef background);
// The input-panel glyph: a small keyboard, outlined, or filled while the panel is up.
void drawKeyboardGlyph(gfx::DeviceContext& context, const gfx::Rect& area, bool panelUp, int dpi);

} // namespace kv::rom::art
