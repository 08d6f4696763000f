// A device program that works on the shell's windows and writes what it saw to "\ShellProbe.log",
// one line per step.
//
//   close TITLE
//       sends the close message to the top-level window titled TITLE; logs "closed" once it is gone.
//   bluetooth
//       asks the "WCE_BTTRAY" window for its stack status, switches the radio off, asks again,
//       switches it on and asks again: "status S off R status S on R status S".
//   nullproc MILLISECONDS
//       replaces the "MS_SIPBUTTON" window's procedure by its own null procedure, puts the old one
//       back after MILLISECONDS (device time) and ends; logs "replaced" and "restored".
//   closereminder
//       posts WM_DESTROY to the "Dialog" window titled "Reminder", as the lock screen does; logs
//       "posted" or "no reminder".
//   fullscreen
//       opens a screen-sized window titled "Full screen", lowers the input panel with the
//       force-down preference, asks the shell to hide the task bar, start icon and input-panel
//       button for it (logs "full" and the panel's "on" flag), shows a message box over it (logs
//       "box" once answered) and ends when the window is closed.
//   gameinput MILLISECONDS
//       holds game input for MILLISECONDS (device time); logs "held" or "refused", then "released".
//   todayrefresh
//       sends the desktop the setting change that makes the Today screen read its items again.

#include "tests/scenarios/programs/ProbeJournal.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"
#include "platform/shell/GameInput.h"
#include "platform/shell/ShellCalls.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCalls.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ui = kv::ui;

namespace {

// The value this program installs as a window procedure: any value that is not the window's own.
constexpr std::uint32_t nullProcedure = 0x00C0FFEE;

int close(Journal& journal, const std::u16string& title)
{
    const ui::WindowId window = ui::findWindow(std::nullopt, title);
    if (!window) {
        journal.line("no window");
        return 1;
    }
    ui::sendMessage(window, ui::message::close, 0, 0);
    journal.line(ui::windowInfo(window) ? "still there" : "closed");
    return 0;
}

int bluetooth(Journal& journal)
{
    const ui::WindowId tray = ui::findWindow(u"WCE_BTTRAY", std::nullopt);
    if (!tray) {
        journal.line("no tray");
        return 1;
    }
    const std::uint32_t status = ui::registerMessage(u"WIDCOMM_WM_GETSTACKSTATUS");
    const std::uint32_t off = ui::registerMessage(u"WIDCOMM_WM_BTRADIO_OFF");
    const std::uint32_t on = ui::registerMessage(u"WIDCOMM_WM_BTRADIO_ON");
    std::ostringstream text;
    text << "status " << ui::sendMessage(tray, status, 0, 0);
    text << " off " << ui::sendMessage(tray, off, 0, 0);
    text << " status " << ui::sendMessage(tray, status, 0, 0);
    text << " on " << ui::sendMessage(tray, on, 0, 0);
    text << " status " << ui::sendMessage(tray, status, 0, 0);
    journal.line(text.str());
    return 0;
}

int nullProcedureFor(Journal& journal, std::uint32_t milliseconds)
{
    const ui::WindowId button = ui::findWindow(u"MS_SIPBUTTON", std::nullopt);
    const auto info = ui::windowInfo(button);
    if (!info) {
        journal.line("no button");
        return 1;
    }
    ui::setWindowLong(button, ui::windowLong::procedure, nullProcedure);
    journal.line("replaced");
    kv::kernel::sleep(milliseconds);
    ui::setWindowLong(button, ui::windowLong::procedure, info->procedure);
    journal.line("restored");
    return 0;
}

int closeReminder(Journal& journal)
{
    const ui::WindowId reminder = ui::findWindow(u"Dialog", u"Reminder");
    if (!reminder) {
        journal.line("no reminder");
        return 1;
    }
    ui::postMessage(reminder, ui::message::destroy, 0, 0);
    journal.line("posted");
    return 0;
}

class FullScreenWindow : public ui::Window {
protected:
    void onDestroy() override { ui::postQuitMessage(0); }
};

int fullScreen(Journal& journal)
{
    FullScreenWindow window;
    if (!window.create({ u"FullScreenProbe", u"Full screen", ui::style::visible, 0, ui::screenRect() })) {
        journal.line("no window");
        return 1;
    }
    namespace shell = kv::shell;
    const bool lowered = shell::setInputPanelPreference(window.id(), shell::InputPanelPreference::forceDown);
    const bool full
        = shell::fullScreen(window.id(), shell::hideTaskBar | shell::hideStartIcon | shell::hideInputButton);
    const auto panel = shell::inputPanelInfo();
    journal.line(std::string(lowered && full ? "full" : "refused") + " panel "
        + (panel ? std::to_string(panel->flags & shell::inputPanelOn) : "none"));
    journal.line("box " + std::to_string(ui::messageBox(window.id(), u"Still full?", u"Probe", 0)));
    return kv::ui::MessageLoop::run();
}

int holdGameInput(Journal& journal, std::uint32_t milliseconds)
{
    if (!kv::shell::openGameInput()) {
        journal.line("refused");
        return 1;
    }
    journal.line("held");
    kv::kernel::sleep(milliseconds);
    kv::shell::closeGameInput();
    journal.line("released");
    return 0;
}

int todayRefresh(Journal& journal)
{
    const ui::WindowId desktop = ui::findWindow(u"DesktopExplorerWindow", std::nullopt);
    ui::sendMessage(desktop, ui::message::settingChange, 0xF2, 0);
    journal.line(desktop ? "refreshed" : "no desktop");
    return desktop ? 0 : 1;
}

} // namespace

int main()
{
    std::istringstream words(kv::kernel::toUtf8(kv::kernel::commandLine()));
    std::string command, argument;
    words >> command;
    std::getline(words >> std::ws, argument);
    Journal journal("ShellProbe");
    if (command == "close")
        return close(journal, kv::kernel::toUtf16(argument));
    if (command == "bluetooth")
        return bluetooth(journal);
    if (command == "closereminder")
        return closeReminder(journal);
    if (command == "fullscreen")
        return fullScreen(journal);
    if (command == "gameinput")
        return holdGameInput(journal, static_cast<std::uint32_t>(std::stoul(argument)));
    if (command == "todayrefresh")
        return todayRefresh(journal);
    if (command == "nullproc")
        return nullProcedureFor(journal, static_cast<std::uint32_t>(std::stoul(argument)));
    journal.line("unknown command");
    return 2;
}
