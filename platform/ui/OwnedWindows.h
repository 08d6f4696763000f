#pragma once

// Windows whose object lives exactly as long as their window, such as a modeless notice that
// whoever ends it never deletes: handed over here once created, freed once the window is gone and
// no handler of it is running any more.

#include "platform/ui/Window.h"

#include <memory>

namespace kv::ui {

class OwnedWindows {
public:
    // Takes a created window; a window that is not alive is freed at once and nullptr returned.
    template<typename T> static T* keepUntilDestroyed(std::unique_ptr<T> window)
    {
        T* kept = window.get();
        return adopt(std::move(window)) ? kept : nullptr;
    }
    // Frees the kept windows that are gone; the message pump calls it between messages.
    static void releaseEnded();

private:
    static bool adopt(std::unique_ptr<Window> window);
};

} // namespace kv::ui
