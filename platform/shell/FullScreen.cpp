/*
 * Passes a program's requests about its window to the task bar as registered messages, and reports
 * the task bar's answer.
 */
#include "platform/shell/FullScreen.h"

#include "platform/shell/ShellWindows.h"

#include <string>

namespace kv::shell {

namespace {
    bool askTaskBar(std::u16string_view request, ui::WindowId window, std::uint32_t value)
    {
        const ui::WindowId taskBar = ui::findWindow(std::u16string(taskBarClass), std::nullopt);
        // Without a task bar or a known window nothing is sent.
        if (!taskBar || !ui::windowInfo(window))
            return false;
        return ui::sendMessage(taskBar, ui::registerMessage(std::u16string(request)), window, value) != 0;
    }
} // namespace

bool setFullScreen(ui::WindowId window, std::uint32_t flags)
{
    return askTaskBar(fullScreenMessage, window, flags);
}

bool setDoneButton(ui::WindowId window, std::uint32_t state)
{
    // Other values are refused here, before the task bar is asked.
    if (state != doneButtonShow && state != doneButtonHide)
        return false;
    return askTaskBar(doneButtonMessage, window, state);
}

} // namespace kv::shell
