/*
 * Maps window ids to this process's window objects under one mutex, so threads can add, remove and
 * look up concurrently. It holds plain pointers and owns none of the windows; an unknown id gives
 * nullptr.
 */
#include "platform/ui/WindowRegistry.h"

#include "platform/ui/Control.h"

namespace kv::ui {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(WindowId id, WindowBase& window)
{
    std::lock_guard lock(mutex_);
    windows_[id] = &window;
}

void WindowRegistry::remove(WindowId id)
{
    std::lock_guard lock(mutex_);
    windows_.erase(id);
}

WindowBase* WindowRegistry::find(WindowId id) const
{
    std::lock_guard lock(mutex_);
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second;
}

Control* WindowRegistry::findControl(WindowId id) const
{
    // The cast holds only while ids from the control range are registered for Control objects
    // alone.
    return isControlId(id) ? static_cast<Control*>(find(id)) : nullptr;
}

WindowId WindowRegistry::nextControlId()
{
    std::lock_guard lock(mutex_);
    // Wrapping back into devd's range would let an id reach it; skip to the start instead.
    if (nextControl_ < firstControlId)
        nextControl_ = firstControlId;
    return nextControl_++;
}

} // namespace kv::ui
