#include "emulator/devd/ScreenService.h"

#include "emulator/devd/MessageService.h"
#include "emulator/devd/ScreenComposer.h"
#include "emulator/devd/Settler.h"
#include "emulator/devd/WindowManager.h"

#include "platform/ui/MessageNumbers.h"

#include <fcntl.h>

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    // The setting-change value the handheld broadcasts when the screen turns.
    constexpr std::uint32_t settingChangeReset = 0x3002;

    // The screen of the profile; a folder without one gets the default handheld's.
    DeviceScreen screenOf(const std::optional<kv::emu::DeviceProfile>& profile)
    {
        if (!profile)
            return DeviceScreen(480, 640, 192);
        return DeviceScreen(profile->screenWidth, profile->screenHeight, profile->dpi);
    }

    // How long a program's screen read waits for the others to finish drawing: a paint takes
    // milliseconds, so only a program that computes without pause makes a read wait this long.
    constexpr std::chrono::milliseconds drawingWait { 250 };

    // The reply's own copy of a surface descriptor: the surface may be replaced before it is sent.
    UniqueFd duplicate(int fd)
    {
        return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    }

} // namespace

ScreenService::ScreenService(
    DeviceContext& device, WindowManager& windows, MessageService& messages, Settler& settler)
    : device_(device)
    , windows_(windows)
    , messages_(messages)
    , settler_(settler)
    , screen_(screenOf(device.profile))
{
}

Answer<ScreenReply> ScreenService::handle(const Caller&, const GetScreen&)
{
    return ScreenReply { screen_.width(), screen_.height(), screen_.dpi() };
}

Answer<SurfaceReply> ScreenService::handle(const Caller& caller, const MapSurface& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return SurfaceReply { errorInvalidWindowHandle, 0, 0, 0 };
    // Only the owner draws a window.
    if (window->processId != caller.processId)
        return SurfaceReply { errorAccessDenied, 0, 0, 0 };
    const WindowSurface* surface = surfaces_.find(window->id);
    UniqueFd descriptor = surface ? duplicate(surface->fd()) : UniqueFd();
    if (!descriptor)
        return SurfaceReply { errorInvalidParameter, 0, 0, 0 };
    const kv::gfx::Surface pixels = surface->pixels();
    return { SurfaceReply { errorSuccess, static_cast<std::uint32_t>(pixels.width()),
                 static_cast<std::uint32_t>(pixels.height()), static_cast<std::uint32_t>(pixels.stride()) },
        std::move(descriptor) };
}

Answer<ErrorReply> ScreenService::handle(const Caller& caller, const ReportDamage& request)
{
    // The screen is composed from the surfaces whenever it is read; damage is only counted, so that
    // a live viewer learns the picture may have changed.
    const DeviceWindow* window = windows_.windows().find(request.window);
    const std::uint32_t error = !window         ? std::uint32_t { errorInvalidWindowHandle }
        : window->processId != caller.processId ? std::uint32_t { errorAccessDenied }
        : !acceptableRect(request.area)         ? std::uint32_t { errorInvalidParameter }
                                                : std::uint32_t { errorSuccess };
    if (error == errorSuccess)
        ++damageReports_;
    return ErrorReply { error };
}

Answer<SurfaceReply> ScreenService::handle(const Caller& caller, const ReadScreen&)
{
    // A console (screenshots) settles the device itself before it looks.
    if (caller.threadId == 0)
        return composedCopy();
    pendingReads_.push_back({ caller.threadId, std::chrono::steady_clock::now() });
    return device_.held.hold(caller);
}

void ScreenService::tick()
{
    if (pendingReads_.empty())
        return;
    std::string busy;
    const bool settled = settler_.settled(busy);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(pendingReads_, [&](const PendingRead& read) {
        if (!device_.held.holds(read.threadId))
            return true; // the reader is gone
        if (!settled && now - read.since < drawingWait)
            return false;
        Answer<SurfaceReply> answer = composedCopy();
        const int descriptor = answer.descriptor().get();
        device_.held.reply(read.threadId, *answer.reply(),
            descriptor >= 0 ? std::span<const int>(&descriptor, 1) : std::span<const int> {});
        return true;
    });
}

std::optional<int> ScreenService::loopTimeoutMs() const
{
    // Threads settle without waking the loop: look again soon.
    if (pendingReads_.empty())
        return std::nullopt;
    return 5;
}

Answer<SurfaceReply> ScreenService::composedCopy() const
{
    const int width = static_cast<int>(screen_.width()), height = static_cast<int>(screen_.height());
    const kv::gfx::Bitmap screen = displayLit_ ? composeScreen(windows_.windows(), surfaces_, width, height)
                                               : kv::gfx::Bitmap::create(width, height);
    // A surface of its own, so the reader keeps a still picture however the screen changes.
    const auto copy = WindowSurface::create(width, height);
    UniqueFd descriptor = copy ? duplicate(copy->fd()) : UniqueFd();
    if (!descriptor || !screen.surface().valid())
        return SurfaceReply { errorNotEnoughMemory, 0, 0, 0 };
    const kv::gfx::Surface target = copy->pixels();
    for (int y = 0; y < height; ++y)
        std::copy_n(screen.surface().row(y), width, target.row(y));
    return { SurfaceReply { errorSuccess, static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(target.stride()) },
        std::move(descriptor) };
}

Answer<ScreenSizeReply> ScreenService::handle(const Caller&, const Rotate& request)
{
    if (request.orientation > static_cast<std::uint8_t>(Orientation::landscape))
        return ScreenSizeReply { "unknown orientation", 0, 0 };
    if (screen_.rotate(static_cast<Orientation>(request.orientation))) {
        device_.log.write(device_.clock.now(),
            std::string("screen turned to ") + (screen_.landscape() ? "landscape" : "portrait") + " "
                + std::to_string(screen_.width()) + "x" + std::to_string(screen_.height()));
        const WindowTable& windows = windows_.windows();
        for (std::uint32_t id : std::vector<std::uint32_t>(windows.stack()))
            if (const DeviceWindow* window = windows.find(id))
                messages_.notify(*window, ui::message::settingChange, settingChangeReset, 0);
    }
    return ScreenSizeReply { {}, screen_.width(), screen_.height() };
}

void ScreenService::windowDestroyed(const DeviceWindow& window)
{
    surfaces_.remove(window.id);
}

} // namespace kv::devd
