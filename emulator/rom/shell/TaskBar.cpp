/*
 * Draws the top strip from the shell's current state and hands what happens to it back to the
 * shell: taps, minute ticks and messages end in calls on shell_. Painting and tap handling take
 * their rectangles from the same area methods, so a part is hit where it is drawn. The Done button
 * is placed relative to the clock, and the title fills what is left between them and the start
 * icon.
 */
#include "emulator/rom/shell/TaskBar.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"
#include "platform/kernel/LocaleFormat.h"
#include "platform/kernel/Time.h"
#include "platform/shell/ShellWindows.h"

namespace kv::rom {

namespace {
    constexpr std::uint32_t clockTimer = 1;
    // Room for "12:59 PM" in the clock's font.
    constexpr int clockWidth = 60;

    // As the handheld's task bar shows it: the user's time format without the seconds, so that it
    // reads like every other clock of the device (the locked screen's among them).
    std::u16string clockText(const kernel::SystemTime& time)
    {
        return kernel::formatTime(time, kernel::timeFormat::noSeconds);
    }
} // namespace

void TaskBar::onCreate()
{
    startClock();
}

// The clock turns on the minute: the timer is set for the next one each time.
void TaskBar::startClock()
{
    const kernel::SystemTime now = kernel::localTime();
    const std::uint32_t intoMinute = now.second * 1000u + now.milliseconds;
    // At 42.250 seconds past the minute this waits 60000 - 42250 = 17750 ms. The remainder is
    // below 60000 for seconds up to 59, so the delay does not reach zero.
    setTimer(clockTimer, 60000 - intoMinute);
}

void TaskBar::onTimer(std::uint32_t timerId)
{
    if (timerId != clockTimer)
        return;
    // The delay is measured afresh from the local time, so a tick that arrives late does not push
    // the following ones back.
    startClock();
    shell_.minutePassed();
}

gfx::Rect TaskBar::startIconArea() const
{
    // A square as high as the bar, in the window's own coordinates.
    const int side = shell_.layout().taskBar.height();
    return { 0, 0, side, side };
}

gfx::Rect TaskBar::clockArea() const
{
    const gfx::Rect bar = shell_.layout().taskBar;
    // On a bar 240 wide at 96 dpi the clock runs from 180 to 236, leaving 4 pixels free at the
    // right end.
    return { bar.right - scaled(clockWidth, shell_.dpi()), 0, bar.right - scaled(4, shell_.dpi()),
        bar.height() };
}

gfx::Rect TaskBar::doneButtonArea() const
{
    const gfx::Rect clock = clockArea();
    const int dpi = shell_.dpi();
    // Follows the clock's left edge: with the clock at 180 and 96 dpi the button spans 150 to 176,
    // and 4 to 22 in a bar 26 high.
    return { clock.left - scaled(30, dpi), scaled(4, dpi), clock.left - scaled(4, dpi),
        shell_.layout().taskBar.height() - scaled(4, dpi) };
}

void TaskBar::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect bar { 0, 0, shell_.layout().taskBar.width(), shell_.layout().taskBar.height() };
    const int dpi = shell_.dpi();
    context.fillRect(bar, gfx::Brush::solid(art::barColor));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(art::barTextColor);
    const unsigned line = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix;

    int titleLeft = scaled(6, dpi);
    // Without the start icon the title moves left into its place.
    if (shell_.bars().startIcon) {
        art::drawStartIcon(context, startIconArea(), dpi, art::barColor);
        titleLeft = startIconArea().right + scaled(2, dpi);
    }
    const bool done = shell_.doneButtonShown();
    // The title stops 4 units before whatever stands to its right, at 146 with the Done button in
    // the example above and at 176 without it.
    gfx::Rect title { titleLeft, 0, (done ? doneButtonArea() : clockArea()).left - scaled(4, dpi),
        bar.bottom };
    context.selectFont(art::shellFont(12, true, dpi));
    context.drawText(shell_.frontTitle(), title, line);

    if (done) {
        gfx::Rect button = doneButtonArea();
        context.frameRect(button, gfx::Brush::solid(art::barTextColor));
        context.drawText(u"ok", button, line | gfx::text::Center);
    }
    gfx::Rect clock = clockArea();
    context.selectFont(art::shellFont(11, false, dpi));
    context.drawText(clockText(kernel::localTime()), clock, line | gfx::text::Right);
}

void TaskBar::onStylusUp(int x, int y)
{
    const gfx::Point point { x, y };
    // The same conditions as in onPaint, so a hidden icon or button does not react to taps in the
    // place it would occupy.
    if (shell_.bars().startIcon && startIconArea().contains(point))
        shell_.toggleStartMenu();
    else if (shell_.doneButtonShown() && doneButtonArea().contains(point))
        shell_.pressDone();
}

std::uint32_t TaskBar::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // The message numbers are values held by the shell, not constants, hence comparisons instead
    // of a switch.
    const DeviceShell::Messages& messages = shell_.messages();
    // For a hook message wParam says what happened and lParam is passed on as the window
    // concerned; other hook codes are ignored.
    if (message == messages.hook) {
        if (wParam == shell::hookWindowActivated)
            shell_.windowActivated(lParam);
        else if (wParam == shell::hookWindowDestroyed)
            shell_.windowDestroyed(lParam);
        return 0;
    }
    // The requests from here on answer 1, while hook messages and unknown ones answer 0.
    if (message == messages.fullScreen) {
        shell_.requestFullScreen(wParam, lParam);
        return 1;
    }
    if (message == messages.reminderDue) {
        shell_.reminderDue(wParam);
        return 1;
    }
    if (message == messages.doneButton) {
        shell_.requestDoneButton(wParam, lParam);
        return 1;
    }
    return 0;
}

} // namespace kv::rom
