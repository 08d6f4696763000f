#pragma once

// What a program asks of the shell's bars for one of its top-level windows: the full-screen state
// (task bar, start icon, input-panel button) and the task bar's Done button. The shell applies a
// window's state while that window, or a window it owns (a message box), is in front.

#include "platform/ui/WindowCalls.h"

#include <cstdint>

namespace kv::shell {

// Flags are those of ShellWindows.h (showTaskBar, hideTaskBar, ...): a bit not given keeps what
// was asked before. False when there is no shell or it refused (an unknown window).
bool setFullScreen(ui::WindowId window, std::uint32_t flags);
// doneButtonShow or doneButtonHide.
bool setDoneButton(ui::WindowId window, std::uint32_t state);

} // namespace kv::shell
