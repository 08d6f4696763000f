#pragma once

// The wait cursor: while a program is busy the handheld shows a busy ring in the middle of the
// screen. Here it is a small top-most window of class "WaitCursor" shown without taking the
// activation, from the first begin until as many ends have come; it is painted at once, since a
// busy program pumps no messages. `devctl windows` lists it while it shows.

#include <string_view>

namespace kv::ui {

inline constexpr std::u16string_view waitCursorClass = u"WaitCursor";

void beginWaitCursor();
// An end without a begin does nothing.
void endWaitCursor();
bool waitCursorShown();

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor() { beginWaitCursor(); }
    ~WaitCursor() { endWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kv::ui
