/*
 * Owns the shell's windows and keeps the bars in step with whatever window is in front. Reports of
 * activated or destroyed windows and full-screen requests change front_ or states_, and applyBars
 * then works out from both which bars show and raises them. Typed characters and the done button
 * go the other way, as messages posted to the program in front. A changed screen gives a new
 * layout_, from which the windows are placed again.
 */
#include "emulator/rom/shell/DeviceShell.h"

#include "emulator/rom/shell/DesktopWindow.h"
#include "emulator/rom/shell/InputButton.h"
#include "emulator/rom/shell/InputPanel.h"
#include "emulator/rom/shell/ReminderWindow.h"
#include "emulator/rom/shell/StartMenu.h"
#include "emulator/rom/shell/TaskBar.h"

#include "platform/gfx/Screen.h"
#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/Power.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SurfaceMapping.h"

namespace kv::rom {

namespace {
    // The bars and the input panel do not take the activation when tapped, so the program being
    // typed into stays in front and type still finds it.
    constexpr std::uint32_t barExStyle = ui::style::exTopMost | ui::style::exNoActivate;
    // Moves and sizes a window but leaves its depth and the active window alone; the 0 passed as
    // the window to insert after is then ignored.
    constexpr std::uint32_t keepPlace = ui::position::noZOrder | ui::position::noActivate;
    // The reverse: only the depth changes, so callers can pass an empty rectangle.
    constexpr std::uint32_t raiseOnly
        = ui::position::noMove | ui::position::noSize | ui::position::noActivate;

    ui::WindowId ownerOf(ui::WindowId window)
    {
        const auto info = ui::windowInfo(window);
        // A window that is already gone counts as having no owner.
        return info ? info->owner : 0;
    }
} // namespace

DeviceShell::DeviceShell() = default;
DeviceShell::~DeviceShell() = default;

bool DeviceShell::start()
{
    ui::adoptDeviceScreen();
    if (const auto screen = gfx::Screen::current())
        dpi_ = screen->caps().dpiY;
    const gfx::Rect screen = ui::screenRect();
    layout_ = ShellLayout::forScreen(screen.width(), screen.height(), dpi_);
    // Filled by position, so the order here has to match the order of the fields in messages_.
    messages_ = { ui::registerMessage(std::u16string(shell::shellHookMessage)),
        ui::registerMessage(std::u16string(shell::fullScreenMessage)),
        ui::registerMessage(std::u16string(shell::doneButtonMessage)),
        ui::registerMessage(std::u16string(shell::inputPanelStateMessage)),
        ui::registerMessage(std::u16string(shell::reminderDueMessage)) };

    // All the objects are made before the first window is created: a setting change at the desktop
    // leads to screenChanged, which uses every one of them without a check.
    desktop_ = std::make_unique<DesktopWindow>(*this);
    taskBar_ = std::make_unique<TaskBar>(*this);
    inputButton_ = std::make_unique<InputButton>(*this);
    inputPanel_ = std::make_unique<InputPanel>(*this);
    reminder_ = std::make_unique<ReminderWindow>(*this);
    startMenu_ = std::make_unique<StartMenu>(*this);
    if (!desktop_->create(
            { std::u16string(shell::desktopClass), u"Desktop", ui::style::visible, 0, layout_.screen })
        || !taskBar_->create(
            { std::u16string(shell::taskBarClass), u"", ui::style::visible, barExStyle, layout_.taskBar })
        || !inputButton_->create({ std::u16string(shell::inputButtonClass), u"", ui::style::visible,
            barExStyle, layout_.inputButton })
        || !inputPanel_->create(
            { std::u16string(shell::inputPanelClass), u"", 0, barExStyle, layout_.inputPanel }))
        return false;
    auto* connection = kernel::DeviceConnection::current();
    // The device has to know which window is the task bar; without a connection, or if it refuses,
    // the shell does not start.
    if (!connection || connection->call(ipc::RegisterTaskBar { taskBar_->id() }).error != ipc::errorSuccess)
        return false;
    ui::setForegroundWindow(desktop_->id());
    // Asked back from the system instead of assumed to be the desktop, since the request may not
    // have taken effect.
    front_ = ui::foregroundWindow();
    return true;
}

// Works with the dpi_ read at start; only the width and height are asked for again. An open Start
// menu is closed, not moved.
void DeviceShell::screenChanged()
{
    const gfx::Rect screen = ui::screenRect();
    layout_ = ShellLayout::forScreen(screen.width(), screen.height(), dpi_);
    ui::setWindowPos(desktop_->id(), 0, layout_.screen, keepPlace);
    ui::setWindowPos(taskBar_->id(), 0, layout_.taskBar, keepPlace);
    ui::setWindowPos(inputButton_->id(), 0, layout_.inputButton, keepPlace);
    ui::setWindowPos(inputPanel_->id(), 0, layout_.inputPanel, keepPlace);
    reminder_->relayout();
    startMenu_->close();
}

void DeviceShell::todayChanged()
{
    desktop_->reloadItems();
}

void DeviceShell::minutePassed()
{
    taskBar_->invalidate();
    desktop_->invalidate(); // the date may have turned
}

void DeviceShell::windowActivated(ui::WindowId window)
{
    front_ = window;
    // The menu's own activation is left out, or opening it would close it at once.
    if (startMenu_->isOpen() && window != startMenu_->id())
        startMenu_->close();
    applyBars();
}

void DeviceShell::windowDestroyed(ui::WindowId window)
{
    // Dropped with the window, so that its full-screen and done-button settings do not outlive it.
    states_.forget(window);
    if (window == front_)
        front_ = ui::foregroundWindow();
    applyBars();
}

void DeviceShell::requestFullScreen(ui::WindowId window, std::uint32_t flags)
{
    states_.request(window, flags);
    applyBars();
}

void DeviceShell::requestDoneButton(ui::WindowId window, std::uint32_t state)
{
    // Any other state leaves the window's setting as it was and only repaints the bar.
    if (state == shell::doneButtonShow || state == shell::doneButtonHide)
        states_.setDoneButton(window, state == shell::doneButtonShow);
    taskBar_->invalidate();
}

void DeviceShell::reminderDue(std::uint32_t notification)
{
    kernel::NotificationInfo info;
    // A notification that can no longer be read is dropped without waking the screen.
    if (!kernel::getUserNotification(notification, info))
        return;
    // A reminder is for the user to see: a device that woke for it unattended lights its screen.
    std::u16string state;
    std::uint32_t flags = 0;
    // If the power state cannot be read, it is left alone and the reminder is shown all the same.
    if (kernel::getSystemPowerState(state, flags) == ipc::errorSuccess && state != kernel::powerStateNameOn)
        kernel::setSystemPowerState(kernel::powerStateNameOn, 0, 0);
    reminder_->remind(info);
}

// Shows or hides the two bars by what the front window and its owners asked for. The input panel
// is not part of that choice: it is only raised if it is already up, and last, so that it ends
// above the bars.
void DeviceShell::applyBars()
{
    bars_ = states_.barsFor(front_, ownerOf);
    taskBar_->show(bars_.taskBar ? ui::showNoActivate : ui::showHide);
    inputButton_->show(bars_.inputButton ? ui::showNoActivate : ui::showHide);
    // Above whatever came to the front since, inside the top-most band.
    if (bars_.taskBar)
        ui::setWindowPos(taskBar_->id(), ui::position::topMost, {}, raiseOnly);
    if (bars_.inputButton)
        ui::setWindowPos(inputButton_->id(), ui::position::topMost, {}, raiseOnly);
    if (inputPanelUp())
        ui::setWindowPos(inputPanel_->id(), ui::position::topMost, {}, raiseOnly);
    taskBar_->invalidate();
}

void DeviceShell::setInputPanel(bool up)
{
    inputPanel_->show(up ? ui::showNoActivate : ui::showHide);
    if (up)
        ui::setWindowPos(inputPanel_->id(), ui::position::topMost, {}, raiseOnly);
    inputButton_->invalidate();
}

// Read from the window itself and not from a flag, so the answer stays right when something other
// than setInputPanel shows or hides the panel.
bool DeviceShell::inputPanelUp() const
{
    const auto info = ui::windowInfo(inputPanel_->id());
    return info && (info->style & ui::style::visible);
}

void DeviceShell::type(char16_t character)
{
    // The target is looked up at each key, and with no foreground window the character is lost.
    // The 1 is the repeat count.
    if (const ui::WindowId target = ui::foregroundWindow())
        ui::postMessage(target, ui::message::character, character, 1);
}

void DeviceShell::pressDone()
{
    // Checked again here, so the command goes only to a front window that has its done button
    // showing.
    if (front_ && doneButtonShown())
        ui::postMessage(front_, ui::message::command, shell::doneCommand, 0);
}

void DeviceShell::showToday()
{
    ui::setForegroundWindow(desktop_->id());
}

void DeviceShell::toggleStartMenu()
{
    if (startMenu_->isOpen())
        startMenu_->close();
    else
        startMenu_->open();
}

bool DeviceShell::doneButtonShown() const
{
    return states_.doneButtonFor(front_);
}

std::u16string DeviceShell::frontTitle() const
{
    // No front window at all reads as Today too; one that has just gone gives an empty title.
    if (front_ == 0 || front_ == desktop_->id())
        return u"Today";
    const auto info = ui::windowInfo(front_);
    return info ? info->title : std::u16string {};
}

} // namespace kv::rom
