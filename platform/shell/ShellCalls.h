#pragma once

// The shell calls a full-screen program makes: its full-screen state (which bars the shell shows
// while it is in front), the task bar's Done button, and the input panel's state and preference.
// They speak to the shell's windows, so without a running shell they fail and change nothing.

#include "platform/gfx/Geometry.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <optional>

namespace kv::shell {

// Asks the task bar for the window's full-screen flags (hideTaskBar, showInputButton, ...): a bit
// not given keeps what was asked before. The shell applies them while that window, or a window it
// owns (a message box), is in front. False for a window that does not exist.
bool fullScreen(ui::WindowId window, std::uint32_t flags);
// doneButtonShow or doneButtonHide, for the window while it is in front.
bool setDoneButton(ui::WindowId window, std::uint32_t state);

// The state's flags, with the handheld's values; only "on" is written back.
inline constexpr std::uint32_t inputPanelOn = 0x0001;

struct InputPanelInfo {
    std::uint32_t flags = 0;
    gfx::Rect visibleDesktop; // the screen between the task bar and the panel (or the bottom bar)
    gfx::Rect panel; // where the panel is, up or not
};

std::optional<InputPanelInfo> inputPanelInfo();
// Raises the panel when the "on" flag is set, lowers it otherwise.
bool setInputPanelInfo(const InputPanelInfo& info);

// The input panel's "on" flag: the panel is up.
bool inputPanelShown();
// Raises or lowers the input panel; false when there is no panel.
bool showInputPanel(bool up);

// The handheld's preference values. Up and force-up raise the panel, down and force-down lower it,
// at once, whatever the user did with it before.
enum class InputPanelPreference : std::uint32_t { up = 1, down = 2, forceUp = 3, forceDown = 4 };
// For `window`, which must exist; false for an unknown window or without a shell.
bool setInputPanelPreference(ui::WindowId window, InputPanelPreference preference);
// The preference "force down": the panel goes down for the window.
bool forceInputPanelDown(ui::WindowId window);

} // namespace kv::shell
