#pragma once

// This process's window objects by id: the top-level windows devd knows and the controls that live
// only here. Messages are handed to them through it.

#include "platform/ui/WindowCalls.h"

#include <map>
#include <mutex>

namespace kv::ui {

class WindowBase;
class Control;

class WindowRegistry {
public:
    static WindowRegistry& instance();

    void add(WindowId id, WindowBase& window);
    void remove(WindowId id);
    WindowBase* find(WindowId id) const;
    // A control of this process; nullptr for anything else.
    Control* findControl(WindowId id) const;
    // Ids for controls, from a range devd never gives out, so that one never reaches devd.
    WindowId nextControlId();
    static bool isControlId(WindowId id) { return id >= firstControlId; }

private:
    static constexpr WindowId firstControlId = 0x80000000;
    mutable std::mutex mutex_;
    std::map<WindowId, WindowBase*> windows_;
    WindowId nextControl_ = firstControlId;
};

} // namespace kv::ui
