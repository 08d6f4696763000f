/*
 * Answers questions about the input panel from the shell's live windows and keeps no state of its
 * own. The panel, task bar and button are looked up by class name at each call, and their
 * rectangles and visible style give the flags and the free area. Both setters end in one message
 * to the panel window, whose answer decides the result.
 */
#include "platform/shell/InputPanelState.h"

#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"

#include <string>

namespace kv::shell {

namespace {
    std::optional<ui::WindowInfo> shellWindow(std::u16string_view className)
    {
        const ui::WindowId window = ui::findWindow(std::u16string(className), std::nullopt);
        return window ? ui::windowInfo(window) : std::nullopt;
    }

    bool visible(const ui::WindowInfo& info)
    {
        return (info.style & ui::style::visible) != 0;
    }

    // The panel's reply is the result: zero counts as failure, just like a missing panel.
    bool raisePanel(bool up)
    {
        const ui::WindowId panel = ui::findWindow(std::u16string(inputPanelClass), std::nullopt);
        if (!panel)
            return false;
        return ui::sendMessage(
                   panel, ui::registerMessage(std::u16string(inputPanelStateMessage)), up ? 1 : 0, 0)
            != 0;
    }
} // namespace

std::optional<InputPanelInfo> inputPanelInfo()
{
    const auto panel = shellWindow(inputPanelClass);
    if (!panel)
        return std::nullopt;
    InputPanelInfo info;
    info.panel = panel->rect;
    const bool up = visible(*panel);
    if (up)
        info.flags |= inputPanelOn;
    info.visibleDesktop = ui::screenRect();
    // The task bar's bottom edge becomes the top of the free area; hidden or absent, it leaves the
    // screen's top.
    if (const auto taskBar = shellWindow(taskBarClass); taskBar && visible(*taskBar))
        info.visibleDesktop.top = taskBar->rect.bottom;
    // A raised panel sets the lower edge; otherwise a visible button does, and with neither the
    // area reaches the screen's bottom.
    if (up)
        info.visibleDesktop.bottom = panel->rect.top;
    else if (const auto button = shellWindow(inputButtonClass); button && visible(*button))
        info.visibleDesktop.bottom = button->rect.top;
    return info;
}

bool setInputPanelInfo(const InputPanelInfo& info)
{
    // The rectangles in `info` are ignored.
    return raisePanel((info.flags & inputPanelOn) != 0);
}

bool setInputPanelPreference(ui::WindowId window, InputPanelPreference preference)
{
    if (!ui::windowInfo(window))
        return false;
    switch (preference) {
    case InputPanelPreference::up:
    case InputPanelPreference::forceUp:
        return raisePanel(true);
    case InputPanelPreference::down:
    case InputPanelPreference::forceDown:
        return raisePanel(false);
    }
    return false;
}

} // namespace kv::shell
