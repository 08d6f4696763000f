/*
 * Paints the desktop colour and then copies the windows' surfaces over it, clipped to the screen
 * and without blending, so a higher window replaces what lies below.
 */
#include "emulator/devd/ScreenComposer.h"

#include <algorithm>
#include <cstring>

namespace kv::devd {

kv::gfx::Bitmap composeScreen(const WindowTable& windows, const SurfaceStore& surfaces, int width, int height)
{
    kv::gfx::Bitmap screen = kv::gfx::Bitmap::create(width, height);
    const kv::gfx::Surface target = screen.surface();
    // An invalid bitmap is returned as it is, for the caller to check.
    if (!target.valid())
        return screen;
    target.fill(target.bounds(), desktopPixel);
    const auto& stack = windows.stack();
    // The front of the stack is the topmost window, so walking it backwards draws that one last.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const DeviceWindow& window = *windows.find(*it);
        const WindowSurface* surface = surfaces.find(window.id);
        if (!window.visible() || !surface)
            continue;
        const kv::gfx::Surface source = surface->pixels();
        const int left = std::max(0, window.rect.x), top = std::max(0, window.rect.y);
        // Added in 64 bits, as a far-off window position plus its width could overflow an int.
        const int right = static_cast<int>(
            std::min<std::int64_t>(width, std::int64_t { window.rect.x } + source.width()));
        const int bottom = static_cast<int>(
            std::min<std::int64_t>(height, std::int64_t { window.rect.y } + source.height()));
        // A surface 100 wide at x = -10 gives left 0 and right 90: 90 pixels are copied, from
        // source column 10 on. Without `left < right`, a window wholly off one side would turn a
        // negative width into a huge size.
        for (int y = top; y < bottom && left < right; ++y)
            std::memcpy(target.row(y) + left, source.row(y - window.rect.y) + (left - window.rect.x),
                static_cast<std::size_t>(right - left) * sizeof(kv::gfx::Pixel));
    }
    return screen;
}

} // namespace kv::devd
