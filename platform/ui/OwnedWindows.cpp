#include "platform/ui/OwnedWindows.h"

#include <vector>

namespace kv::ui {

namespace {
    thread_local std::vector<std::unique_ptr<Window>> kept;
} // namespace

bool OwnedWindows::adopt(std::unique_ptr<Window> window)
{
    if (!window || !window->alive())
        return false;
    kept.push_back(std::move(window));
    return true;
}

void OwnedWindows::releaseEnded()
{
    // Take the ended ones out first: freeing one may end another kept window.
    std::vector<std::unique_ptr<Window>> ended;
    std::erase_if(kept, [&ended](std::unique_ptr<Window>& window) {
        if (window->alive())
            return false;
        ended.push_back(std::move(window));
        return true;
    });
}

} // namespace kv::ui
