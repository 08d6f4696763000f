/*
 * Finds a shell window by its class name, then either sends it a registered message or reads its
 * style and rectangle. The lookup is repeated on each call and no state is kept here, so answers
 * follow the windows as they are now. Requests about a program's window pass through askTaskBar,
 * while the calls that move the input panel all end in showInputPanel.
 */
#include "platform/shell/ShellCalls.h"

#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"

#include <string>

namespace kv::shell {

namespace {

    ui::WindowId shellWindow(std::u16string_view className)
    {
        return ui::findWindow(std::u16string(className), std::nullopt);
    }

    std::optional<ui::WindowInfo> shellWindowInfo(std::u16string_view className)
    {
        const ui::WindowId window = shellWindow(className);
        return window ? ui::windowInfo(window) : std::nullopt;
    }

    bool visible(const ui::WindowInfo& info)
    {
        return (info.style & ui::style::visible) != 0;
    }

    // Sends nothing unless both the task bar and `window` exist. The window travels as wParam and
    // the value as lParam, and a nonzero answer counts as success.
    bool askTaskBar(std::u16string_view request, ui::WindowId window, std::uint32_t value)
    {
        const ui::WindowId taskBar = shellWindow(taskBarClass);
        if (!taskBar || !window || !ui::windowInfo(window))
            return false;
        return ui::sendMessage(taskBar, ui::registerMessage(std::u16string(request)), window, value) != 0;
    }

} // namespace

bool fullScreen(ui::WindowId window, std::uint32_t flags)
{
    return askTaskBar(fullScreenMessage, window, flags);
}

bool setDoneButton(ui::WindowId window, std::uint32_t state)
{
    // The states are plain values, not bits to combine: 0 or 3 is refused before the task bar is
    // asked.
    if (state != doneButtonShow && state != doneButtonHide)
        return false;
    return askTaskBar(doneButtonMessage, window, state);
}

std::optional<InputPanelInfo> inputPanelInfo()
{
    // A lowered panel still has a window and a rectangle; only a missing window gives nullopt.
    const auto panel = shellWindowInfo(inputPanelClass);
    if (!panel)
        return std::nullopt;
    InputPanelInfo info;
    info.panel = panel->rect;
    const bool up = visible(*panel);
    if (up)
        info.flags |= inputPanelOn;
    // Starts from the whole screen and cuts off what the visible bars cover. With a task bar
    // ending at 26 and a raised panel starting at 214, the desktop runs from 26 to 214; with the
    // panel down and a visible button starting at 294, it runs to 294.
    info.visibleDesktop = ui::screenRect();
    if (const auto taskBar = shellWindowInfo(taskBarClass); taskBar && visible(*taskBar))
        info.visibleDesktop.top = taskBar->rect.bottom;
    if (up)
        info.visibleDesktop.bottom = panel->rect.top;
    else if (const auto button = shellWindowInfo(inputButtonClass); button && visible(*button))
        info.visibleDesktop.bottom = button->rect.top;
    return info;
}

bool setInputPanelInfo(const InputPanelInfo& info)
{
    // Only the "on" bit is used; the rectangles in `info` have no effect.
    return showInputPanel((info.flags & inputPanelOn) != 0);
}

bool inputPanelShown()
{
    const auto info = inputPanelInfo();
    return info && (info->flags & inputPanelOn) != 0;
}

bool showInputPanel(bool up)
{
    const ui::WindowId panel = shellWindow(inputPanelClass);
    if (!panel)
        return false;
    return ui::sendMessage(panel, ui::registerMessage(std::u16string(inputPanelStateMessage)), up ? 1 : 0, 0)
        != 0;
}

bool setInputPanelPreference(ui::WindowId window, InputPanelPreference preference)
{
    // The preference belongs to the window; with one input panel for the device it means the
    // panel moves while that window is in front, which is when programs set it.
    if (!window || !ui::windowInfo(window))
        return false;
    // There is no default case: a number cast to the enum that is none of its values reaches the
    // false below.
    switch (preference) {
    case InputPanelPreference::up:
    case InputPanelPreference::forceUp:
        return showInputPanel(true);
    case InputPanelPreference::down:
    case InputPanelPreference::forceDown:
        return showInputPanel(false);
    }
    return false;
}

bool forceInputPanelDown(ui::WindowId window)
{
    return setInputPanelPreference(window, InputPanelPreference::forceDown);
}

} // namespace kv::shell
