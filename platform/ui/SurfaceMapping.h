#pragma once

// This process's mapping of a window's shared surface, made from the memfd devd hands over and
// unmapped when dropped. A window maps its surface again after every change of size.

#include "platform/gfx/Surface.h"
#include "platform/ui/WindowCalls.h"

#include <cstddef>
#include <memory>

namespace kv::ui {

class SurfaceMapping {
public:
    // nullptr when devd gives no surface (an empty window, not ours) or it cannot be mapped.
    static std::unique_ptr<SurfaceMapping> map(WindowId window);
    // The screen as it is composed now, in a mapping of its own.
    static std::unique_ptr<SurfaceMapping> captureScreen();
    ~SurfaceMapping();
    SurfaceMapping(const SurfaceMapping&) = delete;
    SurfaceMapping& operator=(const SurfaceMapping&) = delete;

    gfx::Surface surface() const { return { pixels_, width_, height_, stride_ }; }

private:
    SurfaceMapping() = default;
    template<typename Request> static std::unique_ptr<SurfaceMapping> mapReply(const Request& request);
    gfx::Pixel* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

// Sets the process's screen (size and resolution) from the device; called before the first window.
void adoptDeviceScreen();

} // namespace kv::ui
