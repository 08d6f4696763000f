#pragma once

// The device screen as drawing sees it: an in-memory 32-bit bitmap with a size and a
// resolution. The window system replaces the current screen with the device's real values.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"

#include <memory>

namespace kv::gfx {

class Screen {
public:
    // Null when the size is not allocatable.
    static std::shared_ptr<Screen> create(int width, int height, int dpiX, int dpiY);

    // The process's screen; until told otherwise the default profile, 480 × 640 at 192 dpi.
    static std::shared_ptr<Screen> current();
    static void setCurrent(std::shared_ptr<Screen> screen);

    const DeviceCaps& caps() const { return caps_; }
    Surface surface() const { return pixels_.surface(); }
    // A context over the whole screen; it keeps the pixels alive while it exists.
    DeviceContext context(DamageSink damage = {}) const;

private:
    Screen(Bitmap pixels, DeviceCaps caps)
        : pixels_(std::move(pixels))
        , caps_(caps)
    {
    }

    Bitmap pixels_;
    DeviceCaps caps_;
};

} // namespace kv::gfx
