#pragma once

// The shared pixels of each top-level window: a sealed memfd (it can neither grow nor shrink under
// either side) that the owner draws into and devd reads when it composes the screen. A window gets
// a new one on creation and on every change of size; the old one lives on in any client still
// mapping it.

#include "platform/gfx/Surface.h"
#include "platform/ipc/UniqueFd.h"

#include <cstdint>
#include <map>
#include <memory>

namespace kv::devd {

// Surfaces beyond this size in either direction cover only the window's top-left part.
inline constexpr int maxSurfaceExtent = 4096;

class WindowSurface {
public:
    // nullptr when the memory cannot be had.
    static std::unique_ptr<WindowSurface> create(int width, int height);
    ~WindowSurface();
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    int fd() const { return fd_.get(); }
    kv::gfx::Surface pixels() const { return { pixels_, width_, height_, width_ }; }

private:
    WindowSurface() = default;
    kv::ipc::UniqueFd fd_;
    kv::gfx::Pixel* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
};

class SurfaceStore {
public:
    // Makes a fresh surface for the window's size; an empty window has none.
    void resize(std::uint32_t window, int width, int height);
    void remove(std::uint32_t window) { surfaces_.erase(window); }
    const WindowSurface* find(std::uint32_t window) const;

private:
    std::map<std::uint32_t, std::unique_ptr<WindowSurface>> surfaces_;
};

} // namespace kv::devd
