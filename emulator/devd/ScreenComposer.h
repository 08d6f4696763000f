#pragma once

// The screen as the user would see it, composed on demand: the desktop colour, then every visible
// top-level window's retained surface from the bottom of the z-order to the top.

#include "emulator/devd/SurfaceStore.h"
#include "emulator/devd/WindowTable.h"
#include "platform/gfx/Bitmap.h"

namespace kv::devd {

// The colour of the screen where no window is.
inline constexpr kv::gfx::Pixel desktopPixel = 0x00FFFFFF;

kv::gfx::Bitmap composeScreen(
    const WindowTable& windows, const SurfaceStore& surfaces, int width, int height);

} // namespace kv::devd
