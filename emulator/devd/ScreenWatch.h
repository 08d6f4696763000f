#pragma once

// The live viewer's wait for a changed screen. Each look notes what decides the composed picture
// (the screen size, every window's place, visibility and surface in z-order, and the damage
// clients reported); when that moved, the screen gets a new number and every held watch whose
// number is older is answered with a still copy of the screen. An idle screen answers nothing
// and costs nothing.

#include "emulator/devd/SurfaceStore.h"
#include "emulator/devd/WindowTable.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv::devd {

class ScreenWatch {
public:
    struct Watcher {
        std::uint64_t connection = 0;
        std::uint16_t requestId = 0;
        std::uint32_t sequence = 0;
        std::uint64_t seenChange = 0;
    };
    // Watches answered together: one reply and the still copy of the screen its memfd holds.
    struct Answers {
        std::vector<Watcher> watchers;
        kv::ipc::ScreenImageReply reply;
        std::unique_ptr<WindowSurface> copy; // null when the reply failed
    };

    // A window's surface got new pixels.
    void noteDamage() { ++damage_; }

    // Holds the watch, or answers it at once when the screen is already past `seenChange`.
    Answers watch(const Watcher& watcher, const WindowTable& windows, const SurfaceStore& surfaces,
        std::uint32_t width, std::uint32_t height);
    // After each turn of the event loop: the watches the screen has moved past, answered.
    Answers look(
        const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height);
    // Forgets the watches of a closed connection.
    void forget(std::uint64_t connection);

    bool idle() const { return watchers_.empty(); }

private:
    struct Placement {
        std::uint32_t window = 0;
        kv::ipc::WireRect rect;
        bool visible = false;
        const WindowSurface* surface = nullptr;
        bool operator==(const Placement& other) const
        {
            return window == other.window && rect.x == other.rect.x && rect.y == other.rect.y
                && rect.width == other.rect.width && rect.height == other.rect.height
                && visible == other.visible && surface == other.surface;
        }
    };
    struct Layout {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint64_t damage = 0;
        std::vector<Placement> placements;
        bool operator==(const Layout&) const = default;
    };

    void refresh(
        const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height);
    Answers answerDue(
        const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height);

    std::uint64_t damage_ = 0;
    std::uint64_t change_ = 0; // 0 until the first look: no screen is numbered 0
    Layout layout_;
    std::vector<Watcher> watchers_;
};

} // namespace kv::devd
