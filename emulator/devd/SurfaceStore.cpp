/*
 * Creates shared pixel memory for windows and keeps at most one surface per window id. A resize
 * always replaces the surface, and the destructor unmaps devd's view while the descriptor closes
 * with its owner.
 */
#include "emulator/devd/SurfaceStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace kv::devd {

std::unique_ptr<WindowSurface> WindowSurface::create(int width, int height)
{
    // Negative sizes become 0 and are refused below; the upper limit also keeps the byte count
    // small enough for its type.
    width = std::clamp(width, 0, maxSurfaceExtent);
    height = std::clamp(height, 0, maxSurfaceExtent);
    if (width == 0 || height == 0)
        return nullptr;
    std::unique_ptr<WindowSurface> surface(new WindowSurface);
    surface->fd_.reset(::memfd_create("kv-window-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!surface->fd_)
        return nullptr;
    surface->bytes_
        = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(kv::gfx::Pixel);
    // The size has to be set before the grow and shrink seals, which forbid any later change. The
    // last seal stops further seals from being added.
    if (::ftruncate(surface->fd_.get(), static_cast<off_t>(surface->bytes_)) != 0
        || ::fcntl(surface->fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return nullptr;
    void* mapped
        = ::mmap(nullptr, surface->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, surface->fd_.get(), 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    surface->pixels_ = static_cast<kv::gfx::Pixel*>(mapped);
    surface->width_ = width;
    surface->height_ = height;
    return surface;
}

WindowSurface::~WindowSurface()
{
    if (pixels_)
        ::munmap(pixels_, bytes_);
}

void SurfaceStore::resize(std::uint32_t window, int width, int height)
{
    // When no surface can be made, the old one is dropped too, so find gives nullptr rather than
    // pixels of the wrong size.
    if (auto surface = WindowSurface::create(width, height))
        surfaces_[window] = std::move(surface);
    else
        surfaces_.erase(window);
}

const WindowSurface* SurfaceStore::find(std::uint32_t window) const
{
    auto found = surfaces_.find(window);
    return found == surfaces_.end() ? nullptr : found->second.get();
}

} // namespace kv::devd
