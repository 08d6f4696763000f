/*
 * Reaches into other programs' windows and the registry, so its effects last until the matching
 * call undoes them. Only the input-panel button needs memory: disableInputButton keeps its window,
 * procedure and style in the object, and restoreInputButton writes them back, so both must run on
 * the same instance and in that order. The other pairs keep no state here.
 */
#include "app/core/ShellCompanions.h"

#include "platform/kernel/Process.h"
#include "platform/kernel/Registry.h"
#include "platform/shell/GameInput.h"
#include "platform/ui/MessageNumbers.h"

#include <array>
#include <string>

namespace kv {
namespace {
    constexpr std::u16string_view watcherPath = u"\\Program Files\\Korvalo\\KorvaloWatcher.exe";
    // The procedure value of a window that answers 0 to everything and passes nothing on: while
    // it is installed the button hears no taps.
    constexpr std::uint32_t nullProcedure = 0xFFFF0000;
    constexpr std::uint32_t disabledOnlyStyle = ui::style::disabled;
} // namespace

void ShellCompanions::closeWatcher()
{
    if (const ui::WindowId watcher = ui::findWindow(u"WatcherClass", u"WatcherDlg"))
        ui::sendMessage(watcher, ui::message::destroy, 0, 0);
}

void ShellCompanions::startWatcher()
{
    kernel::createProcess(watcherPath, {});
}

void ShellCompanions::setNoAutoRun(bool on)
{
    kernel::RegistryHandle key;
    if (kernel::regOpenKey(kernel::RegistryRoot::localMachine, u"Security\\Policies\\Shell", key)
        != kernel::regSuccess)
        return;
    const std::uint32_t value = on ? 1 : 0;
    // The registry stores a DWORD with its lowest byte first, so 1 becomes 1, 0, 0, 0; one byte is
    // enough for 0 or 1.
    const std::array<std::uint8_t, 4> bytes { static_cast<std::uint8_t>(value), 0, 0, 0 };
    kernel::regSetValue(key, u"NoAutoRun", kernel::regDword, bytes);
}

void ShellCompanions::disableInputButton()
{
    buttonWindow_ = ui::findWindow(u"MS_SIPBUTTON", std::nullopt);
    if (buttonWindow_ == 0)
        return;
    // A repeated call keeps the first saved procedure. Reading it again would save the inert one,
    // and the restore would leave the button dead.
    if (savedProcedure_) {
        ui::setWindowLong(buttonWindow_, ui::windowLong::procedure, nullProcedure);
    } else if (const auto info = ui::windowInfo(buttonWindow_); info && info->procedure != 0) {
        savedProcedure_ = info->procedure;
        ui::setWindowLong(buttonWindow_, ui::windowLong::procedure, nullProcedure);
    }
    if (savedStyle_ == 0) {
        const auto info = ui::windowInfo(buttonWindow_);
        // Zero doubles as "not saved", so a style that is unreadable or zero is left unchanged.
        savedStyle_ = info ? info->style : 0;
        if (savedStyle_ == 0)
            return;
    }
    ui::setWindowLong(buttonWindow_, ui::windowLong::style, disabledOnlyStyle);
}

void ShellCompanions::restoreInputButton()
{
    if (buttonWindow_ == 0)
        return;
    // The disabling style had dropped the visible bit; it is added here even if the saved style
    // lacked it.
    if (savedStyle_ != 0)
        ui::setWindowLong(buttonWindow_, ui::windowLong::style, savedStyle_ | ui::style::visible);
    if (savedProcedure_)
        ui::setWindowLong(buttonWindow_, ui::windowLong::procedure, *savedProcedure_);
}

void ShellCompanions::openGameInput()
{
    shell::openGameInput();
}

void ShellCompanions::closeGameInput()
{
    shell::closeGameInput();
}

} // namespace kv
