/*
 * Asks the device for a window's surface or a copy of the screen, checks the reply and maps the
 * descriptor that came with it. Both requests share one path, mapReply, and any failure there ends
 * in nullptr. The resulting object owns the mapping and its destructor releases it. The process's
 * screen is set up separately, once, from the same connection.
 */
#include "platform/ui/SurfaceMapping.h"

#include "platform/gfx/Screen.h"
#include "platform/kernel/DeviceConnection.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <mutex>

namespace kv::ui {

using namespace kv::ipc;
using kv::kernel::DeviceConnection;

std::unique_ptr<SurfaceMapping> SurfaceMapping::map(WindowId window)
{
    return mapReply(MapSurface { window });
}

std::unique_ptr<SurfaceMapping> SurfaceMapping::captureScreen()
{
    return mapReply(ReadScreen {});
}

template<typename Request> std::unique_ptr<SurfaceMapping> SurfaceMapping::mapReply(const Request& request)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return nullptr;
    const SurfaceReply reply = connection->call(request);
    // Taken before the reply is checked, so the descriptors have an owner on every early return.
    std::vector<UniqueFd> descriptors = connection->takeDescriptors();
    // The stride counts pixels, not bytes, and may exceed the width when rows are padded, but
    // never fall below it.
    if (reply.error != errorSuccess || descriptors.size() != 1 || reply.width == 0 || reply.height == 0
        || reply.stride < reply.width)
        return nullptr;
    // The memfd is sealed against shrinking, so a size checked now stays true while it is mapped.
    const std::size_t bytes = std::size_t { reply.stride } * reply.height * sizeof(gfx::Pixel);
    struct stat status { };
    if (::fstat(descriptors[0].get(), &status) != 0 || static_cast<std::size_t>(status.st_size) < bytes)
        return nullptr;
    // Shared, so that writes reach the memory behind the descriptor. The mapping stays valid after
    // the descriptor is closed on return.
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptors[0].get(), 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    std::unique_ptr<SurfaceMapping> mapping(new SurfaceMapping);
    mapping->pixels_ = static_cast<gfx::Pixel*>(mapped);
    mapping->bytes_ = bytes;
    mapping->width_ = static_cast<int>(reply.width);
    mapping->height_ = static_cast<int>(reply.height);
    mapping->stride_ = static_cast<int>(reply.stride);
    return mapping;
}

SurfaceMapping::~SurfaceMapping()
{
    // Views handed out by surface() point into this memory and must not be used afterwards.
    if (pixels_)
        ::munmap(pixels_, bytes_);
}

void adoptDeviceScreen()
{
    static std::once_flag adopted;
    // The first call uses up the flag even when it finds no connection, so the connection must
    // exist by then.
    std::call_once(adopted, [] {
        DeviceConnection* connection = DeviceConnection::current();
        if (!connection)
            return;
        const ScreenReply screen = connection->call(GetScreen {});
        const int dpi = static_cast<int>(screen.dpi);
        if (auto made
            = gfx::Screen::create(static_cast<int>(screen.width), static_cast<int>(screen.height), dpi, dpi))
            gfx::Screen::setCurrent(std::move(made));
    });
}

} // namespace kv::ui
