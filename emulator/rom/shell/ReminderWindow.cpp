/*
 * Collects due reminders and shows them in one topmost window. remind stores the notification,
 * opens the window if none is alive and brings it to the front; painting then lists the stored
 * entries from the top. Closing goes through onDestroy, which empties the list, and onCreate
 * resets the ending flag so that the same object can open again.
 */
#include "emulator/rom/shell/ReminderWindow.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"

namespace kv::rom {

namespace {
    // Keeps the last two decimal digits, with a leading zero where needed: 7 gives 07.
    std::u16string twoDigits(unsigned value)
    {
        return { static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10) };
    }

    std::u16string timeOf(const kernel::SystemTime& time)
    {
        return twoDigits(time.hour) + u":" + twoDigits(time.minute);
    }
} // namespace

void ReminderWindow::remind(const kernel::NotificationInfo& notification)
{
    // Stored first, so the entry is already there when a new window paints.
    due_.push_back(notification);
    if (!alive()
        && !create({ std::u16string(shell::reminderClass), std::u16string(shell::reminderTitle),
            ui::style::visible, ui::style::exTopMost, shell_.layout().reminder }))
        return;
    // The two flags keep the window's place and size, so the empty rectangle is not used.
    ui::setWindowPos(id(), ui::position::topMost, {}, ui::position::noMove | ui::position::noSize);
    ui::setForegroundWindow(id());
    invalidate();
}

void ReminderWindow::relayout()
{
    // Without a window there is nothing to move; the next create reads the layout itself.
    if (alive())
        move(shell_.layout().reminder);
}

// Whoever asks (a posted WM_DESTROY, the Dismiss button, the shell) the pop-up goes away with
// every reminder it showed; the second call is the window's own end.
void ReminderWindow::onDestroy()
{
    if (ending_)
        return;
    // Set before destroyWindow, because that call leads back into onDestroy, which must then
    // return at once.
    ending_ = true;
    due_.clear();
    destroyWindow();
}

gfx::Rect ReminderWindow::dismissArea() const
{
    const int dpi = shell_.dpi();
    const gfx::Rect client = clientRect();
    // At 96 dpi this is 76 by 24, kept 8 from the right and bottom edges. Painting and tapping
    // share it, so the drawn button is the one that reacts.
    return { client.right - scaled(84, dpi), client.bottom - scaled(32, dpi), client.right - scaled(8, dpi),
        client.bottom - scaled(8, dpi) };
}

void ReminderWindow::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const int dpi = shell_.dpi();
    auto s = [dpi](int logical) { return scaled(logical, dpi); };
    const gfx::Rect client = clientRect();
    const unsigned line = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix;
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.fillRect(client, gfx::Brush::solid(art::todayBackground));
    context.frameRect(client, gfx::Brush::solid(art::barColor));

    const gfx::Rect header { 0, 0, client.right, s(24) };
    context.fillRect(header, gfx::Brush::solid(art::accent));
    context.selectFont(art::shellFont(12, true, dpi));
    context.setTextColor(art::barTextColor);
    gfx::Rect title { s(8), 0, client.right - s(8), header.bottom };
    context.drawText(shell::reminderTitle, title, line);

    const auto titleFont = art::shellFont(12, true, dpi);
    const auto detailFont = art::shellFont(11, false, dpi);
    int top = header.bottom + s(6);
    for (const kernel::NotificationInfo& notification : due_) {
        // An entry needs 36 units of height and the next one starts 38 lower. At 96 dpi the first
        // starts at 30, so the button's top must be at 66 or more for it to be drawn. Entries that
        // do not fit stay in due_.
        if (top + s(36) > dismissArea().top)
            break;
        context.selectFont(titleFont);
        context.setTextColor(art::todayText);
        gfx::Rect name { s(8), top, client.right - s(52), top + s(18) };
        context.drawText(notification.user.dialogTitle, name, line);
        gfx::Rect time { client.right - s(52), top, client.right - s(8), top + s(18) };
        context.drawText(timeOf(notification.trigger.startTime), time, line | gfx::text::Right);
        context.selectFont(detailFont);
        context.setTextColor(art::todayDetail);
        gfx::Rect text { s(8), top + s(17), client.right - s(8), top + s(33) };
        context.drawText(notification.user.dialogText, text, line);
        top += s(38);
    }

    gfx::Rect dismiss = dismissArea();
    context.fillRect(dismiss, gfx::Brush::solid(art::barColor));
    context.selectFont(art::shellFont(11, true, dpi));
    context.setTextColor(art::barTextColor);
    context.drawText(u"Dismiss", dismiss, line | gfx::text::Center);
}

void ReminderWindow::onStylusUp(int x, int y)
{
    if (dismissArea().contains({ x, y }))
        destroyWindow();
}

} // namespace kv::rom
