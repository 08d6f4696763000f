#include "platform/ui/WindowRegistry.h"

#include "platform/ui/Window.h"

namespace kv::ui {

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(WindowId id, Window& window)
{
    std::lock_guard lock(mutex_);
    windows_[id] = &window;
}

void WindowRegistry::remove(WindowId id)
{
    std::lock_guard lock(mutex_);
    windows_.erase(id);
}

Window* WindowRegistry::find(WindowId id) const
{
    std::lock_guard lock(mutex_);
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second;
}

WindowId WindowRegistry::nextChildId()
{
    std::lock_guard lock(mutex_);
    return nextChild_++;
}

std::vector<Window*> WindowRegistry::topLevelWindows() const
{
    std::lock_guard lock(mutex_);
    std::vector<Window*> result;
    for (const auto& [id, window] : windows_)
        if (!window->parent())
            result.push_back(window);
    return result;
}

} // namespace kv::ui
