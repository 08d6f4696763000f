// The screen: its size, the windows' shared surfaces, damage, screenshots and rotation.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"
#include "emulator/devd/ScreenComposer.h"

#include "platform/gfx/PngWriter.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {
    // The setting-change value the handheld broadcasts when the screen turns.
    constexpr std::uint32_t settingChangeReset = 0x3002;
} // namespace

void DeviceDaemon::handle(Connection& c, const GetScreen&, const PacketHeader& header)
{
    send(c, header.messageId, header.sequence,
        ScreenReply { screen_->width(), screen_->height(), screen_->dpi() });
}

// Gives a window's owner the shared pixels as a descriptor, with the width, height and stride
// needed to address them. The window is looked up first, then its owner, then its surface, and
// each failure has its own error with zero sizes and no descriptor.
void DeviceDaemon::handle(Connection& c, const MapSurface& request, const PacketHeader& header)
{
    const DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence, SurfaceReply { errorInvalidWindowHandle, 0, 0, 0 });
        return;
    }
    // Only the owner draws a window.
    if (window->processId != c.processId) {
        send(c, header.messageId, header.sequence, SurfaceReply { errorAccessDenied, 0, 0, 0 });
        return;
    }
    const WindowSurface* surface = surfaces_.find(window->id);
    if (!surface) {
        send(c, header.messageId, header.sequence, SurfaceReply { errorInvalidParameter, 0, 0, 0 });
        return;
    }
    const kv::gfx::Surface pixels = surface->pixels();
    const int fd = surface->fd();
    send(c, header.messageId, header.sequence,
        SurfaceReply { errorSuccess, static_cast<std::uint32_t>(pixels.width()),
            static_cast<std::uint32_t>(pixels.height()), static_cast<std::uint32_t>(pixels.stride()) },
        std::span<const int>(&fd, 1));
}

void DeviceDaemon::handle(Connection& c, const ReportDamage& request, const PacketHeader& header)
{
    // The screen is composed from the surfaces whenever it is read, so damage needs no bookkeeping
    // yet; the request is checked so a live viewer can rely on it later.
    const DeviceWindow* window = windows_.find(request.window);
    // The conditions are tested in order, so the window is dereferenced only after the null test.
    // The rectangle is looked at only for the owner's own window.
    send(c, header.messageId, header.sequence,
        ErrorReply { !window                       ? std::uint32_t { errorInvalidWindowHandle }
                : window->processId != c.processId ? std::uint32_t { errorAccessDenied }
                : !acceptableRect(request.area)    ? std::uint32_t { errorInvalidParameter }
                                                   : std::uint32_t { errorSuccess } });
}

// Composes the screen into a bitmap, copies that into a new shared surface and sends the surface's
// descriptor. Any client may ask; there is no owner check as there is for a single window.
void DeviceDaemon::handle(Connection& c, const ReadScreen&, const PacketHeader& header)
{
    const int width = static_cast<int>(screen_->width()), height = static_cast<int>(screen_->height());
    const kv::gfx::Bitmap screen = composeScreen(windows_, surfaces_, width, height);
    // A surface of its own, so the reader keeps a still picture however the screen changes.
    const auto copy = WindowSurface::create(width, height);
    // Either allocation can fail, and both are tested before a row is touched.
    if (!copy || !screen.surface().valid()) {
        send(c, header.messageId, header.sequence, SurfaceReply { errorNotEnoughMemory, 0, 0, 0 });
        return;
    }
    const kv::gfx::Surface target = copy->pixels();
    // Copied row by row because the two surfaces may have different strides. The reply carries the
    // stride of the copy, not that of the composed bitmap.
    for (int y = 0; y < height; ++y)
        std::copy_n(screen.surface().row(y), width, target.row(y));
    // The descriptor belongs to copy, which has to live until send has returned.
    const int fd = copy->fd();
    send(c, header.messageId, header.sequence,
        SurfaceReply { errorSuccess, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
            static_cast<std::uint32_t>(target.stride()) },
        std::span<const int>(&fd, 1));
}

void DeviceDaemon::handle(Connection& c, const Screenshot& request, const PacketHeader& header)
{
    const int width = static_cast<int>(screen_->width()), height = static_cast<int>(screen_->height());
    const kv::gfx::Bitmap screen = composeScreen(windows_, surfaces_, width, height);
    // A failed write is reported as text in the reply with a size of 0 by 0; on success the text
    // is empty and the size is that of the screen.
    if (!kv::gfx::writePngFile(request.hostPath, screen.surface())) {
        send(c, header.messageId, header.sequence,
            ScreenSizeReply { "cannot write " + request.hostPath, 0, 0 });
        return;
    }
    send(c, header.messageId, header.sequence, ScreenSizeReply { {}, screen_->width(), screen_->height() });
}

void DeviceDaemon::handle(Connection& c, const Rotate& request, const PacketHeader& header)
{
    // The orientation arrives as a plain number, so it is checked against the highest enumerator
    // before the cast.
    if (request.orientation > static_cast<std::uint8_t>(Orientation::landscape)) {
        send(c, header.messageId, header.sequence, ScreenSizeReply { "unknown orientation", 0, 0 });
        return;
    }
    // Only a true result from rotate is logged and announced to the windows. The reply goes out
    // either way, with the size read after the call.
    if (screen_->rotate(static_cast<Orientation>(request.orientation))) {
        log_->write(clock_.now(),
            std::string("screen turned to ") + (screen_->landscape() ? "landscape" : "portrait") + " "
                + std::to_string(screen_->width()) + "x" + std::to_string(screen_->height()));
        // Walks a copy of the stack and looks each id up again, so the loop does not depend on the
        // stack staying as it was while windows are notified.
        for (std::uint32_t id : std::vector<std::uint32_t>(windows_.stack()))
            if (const DeviceWindow* window = windows_.find(id))
                notify(*window, ui::message::settingChange, settingChangeReset, 0);
    }
    send(c, header.messageId, header.sequence, ScreenSizeReply { {}, screen_->width(), screen_->height() });
}

} // namespace kv::devd
