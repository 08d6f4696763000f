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

} // namespace

bool fullScreen(ui::WindowId window, std::uint32_t flags)
{
    const ui::WindowId taskBar = shellWindow(taskBarClass);
    if (!taskBar || !window)
        return false;
    return ui::sendMessage(taskBar, ui::registerMessage(std::u16string(fullScreenMessage)), window, flags)
        != 0;
}

bool inputPanelShown()
{
    const auto panel = ui::windowInfo(shellWindow(inputPanelClass));
    return panel && (panel->style & ui::style::visible) != 0;
}

bool showInputPanel(bool up)
{
    const ui::WindowId panel = shellWindow(inputPanelClass);
    if (!panel)
        return false;
    return ui::sendMessage(panel, ui::registerMessage(std::u16string(inputPanelStateMessage)), up ? 1 : 0, 0)
        != 0;
}

bool forceInputPanelDown(ui::WindowId window)
{
    // The preference belongs to the window; with one input panel for the device it means the
    // panel goes down while that window is in front, which is when programs set it.
    if (!window)
        return false;
    return showInputPanel(false);
}

} // namespace kv::shell
