#pragma once

// The live viewer's wait for a changed screen. After every turn of the event loop the service
// notes what decides the composed picture (the screen size, every window's place, visibility and
// surface in z-order, and the damage programs reported); when that moved, the screen gets a new
// number and each held watch with an older number is answered with a still copy of the screen.
// An idle screen answers nothing and costs nothing.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <vector>

namespace kv::devd {

class ScreenService;
class WindowManager;
class WindowSurface;

class ScreenWatchService {
public:
    ScreenWatchService(DeviceContext& device, WindowManager& windows, ScreenService& screen);

    Answer<kv::ipc::ScreenImageReply> handle(const Caller& caller, const kv::ipc::WatchScreen& request);

    void tick();
    void controlClientGone(std::uint64_t connection);
    void stopping();

private:
    struct Watcher {
        ReplyAddress address;
        std::uint64_t seenChange = 0;
    };
    struct Placement {
        std::uint32_t window = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool visible = false;
        const WindowSurface* surface = nullptr;
        bool operator==(const Placement&) const = default;
    };
    struct Layout {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint64_t damage = 0;
        bool lit = true;
        std::vector<Placement> placements;
        bool operator==(const Layout&) const = default;
    };

    // Numbers the screen anew when its layout or damage moved since the last look.
    void look();
    void answerDue();

    DeviceContext& device_;
    WindowManager& windows_;
    ScreenService& screen_;
    std::uint64_t change_ = 0; // 0 until the first look: no screen is numbered 0
    Layout layout_;
    std::vector<Watcher> watchers_;
};

} // namespace kv::devd
