#pragma once

// The soft input panel as programs see it: its state with the "on" flag and where it leaves room
// for them, raising and lowering it by writing the state back, and a window's preference.

#include "platform/gfx/Geometry.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <optional>

namespace kv::shell {

// The state's flags, with the handheld's values; only "on" is written back.
inline constexpr std::uint32_t inputPanelOn = 0x0001;

struct InputPanelInfo {
    std::uint32_t flags = 0;
    gfx::Rect visibleDesktop; // the screen between the task bar and the panel (or the bottom bar)
    gfx::Rect panel; // where the panel is, up or not
};

// Nullopt without a shell.
std::optional<InputPanelInfo> inputPanelInfo();
// Raises the panel when the "on" flag is set, lowers it otherwise; false without a shell.
bool setInputPanelInfo(const InputPanelInfo& info);

// The handheld's preference values. Up and force-up raise the panel, down and force-down lower it,
// at once, whatever the user did with it before.
enum class InputPanelPreference : std::uint32_t { up = 1, down = 2, forceUp = 3, forceDown = 4 };
// For `window`, which must exist; false for an unknown window or value, or without a shell.
bool setInputPanelPreference(ui::WindowId window, InputPanelPreference preference);

} // namespace kv::shell
