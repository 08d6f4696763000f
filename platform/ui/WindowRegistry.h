#pragma once

// This process's window objects by id: the top-level windows devd knows and the child windows
// (controls, later) that live only here. Messages are handed to them through it.

#include "platform/ui/WindowCalls.h"

#include <map>
#include <mutex>
#include <vector>

namespace kv::ui {

class Window;

class WindowRegistry {
public:
    static WindowRegistry& instance();

    void add(WindowId id, Window& window);
    void remove(WindowId id);
    Window* find(WindowId id) const;
    // Ids for child windows, from a range devd never gives out.
    WindowId nextChildId();
    std::vector<Window*> topLevelWindows() const;

private:
    mutable std::mutex mutex_;
    std::map<WindowId, Window*> windows_;
    WindowId nextChild_ = 0x80000000;
};

} // namespace kv::ui
