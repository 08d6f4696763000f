#pragma once

// The device's top-level windows: who owns them, what they are called, where they are, how they
// stack (a top-most band above the rest) and which one is in the foreground. It only keeps state;
// DeviceDaemon turns changes into messages.

#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::devd {

struct DeviceWindow {
    std::uint32_t id = 0;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::u16string className;
    std::u16string title;
    kv::ipc::WireRect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t parent = 0;
    std::uint32_t owner = 0;
    std::uint32_t procedure = 0;
    bool procedureReplaced = false; // set from another process: its owner no longer handles it
    // The part that needs painting, in window coordinates; empty when valid.
    kv::ipc::WireRect update;
    bool erase = false;

    bool visible() const;
    bool enabled() const;
    bool topMost() const;
    bool contains(std::int32_t x, std::int32_t y) const;
};

// Largest size and farthest position a window may have; beyond them the request is refused.
inline constexpr std::int32_t maxWindowExtent = 16384;
inline constexpr std::int32_t maxWindowCoordinate = 32767;
// Most windows one process may hold; each costs devd a surface and a descriptor.
inline constexpr std::size_t maxWindowsPerProcess = 1000;
bool acceptableRect(const kv::ipc::WireRect& rect);

class WindowTable {
public:
    DeviceWindow& create(
        std::uint32_t processId, std::uint32_t threadId, const kv::ipc::CreateWindow& request);
    // Removes the window and forgets it as parent, owner and foreground.
    void destroy(std::uint32_t id);

    DeviceWindow* find(std::uint32_t id);
    const DeviceWindow* find(std::uint32_t id) const;
    // The top-most window with that class and title (either may be left out), both compared
    // case-insensitively as the handheld does.
    std::optional<std::uint32_t> findByName(
        const std::optional<std::u16string>& className, const std::optional<std::u16string>& title) const;
    std::vector<std::uint32_t> ownedBy(std::uint32_t processId) const;

    // Top-level windows in z-order, top first.
    const std::vector<std::uint32_t>& stack() const { return stack_; }
    std::uint32_t nextSibling(std::uint32_t id) const;
    // Places a window in the stack: at the top of its band, at the bottom, or below `after`.
    void raise(std::uint32_t id);
    void lower(std::uint32_t id);
    void placeBelow(std::uint32_t id, std::uint32_t after);
    void setTopMost(std::uint32_t id, bool topMost);
    // Makes a window a child of another (0: top-level again).
    void setParent(std::uint32_t id, std::uint32_t parent);

    // The top-most visible, enabled top-level window under a screen point.
    std::optional<std::uint32_t> windowAt(std::int32_t x, std::int32_t y) const;

    std::uint32_t foreground() const { return foreground_; }
    void setForeground(std::uint32_t id) { foreground_ = id; }

private:
    void unstack(std::uint32_t id);
    void insertInBand(std::uint32_t id, bool atTop);

    std::map<std::uint32_t, DeviceWindow> windows_;
    std::vector<std::uint32_t> stack_;
    std::uint32_t nextId_ = 0x10010;
    std::uint32_t foreground_ = 0;
};

} // namespace kv::devd
