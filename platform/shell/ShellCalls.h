#pragma once

// The shell calls a full-screen program makes: its full-screen state (which bars the shell shows
// while it is in front) and the input panel's state. They speak to the shell's windows, so without
// a running shell they fail and change nothing.

#include "platform/ui/WindowCalls.h"

#include <cstdint>

namespace kv::shell {

// Asks the task bar for the window's full-screen flags (hideTaskBar, showInputButton, ...).
bool fullScreen(ui::WindowId window, std::uint32_t flags);

// The input panel's "on" flag: the panel is up.
bool inputPanelShown();
// Raises or lowers the input panel; false when there is no panel.
bool showInputPanel(bool up);
// The window's input-panel preference "force down": the panel goes down for it.
bool forceInputPanelDown(ui::WindowId window);

} // namespace kv::shell
