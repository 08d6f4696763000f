/*
 * Sizes, fills, draws and hit-tests the list that drops down under the task bar. Opening reads the
 * items before the window is created, because the window's height depends on how many there are.
 * Painting and taps share the same row arithmetic, so a tap lands on the row drawn there: row 0 is
 * Today and row n is items_[n - 1]. Choosing a row closes the menu before acting on the choice.
 */
#include "emulator/rom/shell/StartMenu.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"
#include "platform/kernel/Process.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::rom {

namespace {
    constexpr int menuWidth = 180;
    constexpr int rowLogicalHeight = 24;
    constexpr int margin = 2;
} // namespace

int StartMenu::rowHeight() const
{
    return scaled(rowLogicalHeight, shell_.dpi());
}

// Today and as many programs as fit above the bottom bar.
int StartMenu::rowsShown() const
{
    const ShellLayout& layout = shell_.layout();
    // On a 240 by 320 screen at 96 dpi this is (294 - 26 - 4) / 24 = 11 rows, Today included;
    // items beyond that are neither drawn nor tappable.
    const int room
        = (layout.menuBar.top - layout.taskBar.bottom - 2 * scaled(margin, shell_.dpi())) / rowHeight();
    // std::clamp needs its upper bound to be no less than its lower one, so a screen without room
    // for a row still counts as one.
    return std::clamp(static_cast<int>(items_.size()) + 1, 1, std::max(room, 1));
}

gfx::Rect StartMenu::menuRect() const
{
    const ShellLayout& layout = shell_.layout();
    const int width = std::min(scaled(menuWidth, shell_.dpi()), layout.screen.width());
    const int top = layout.taskBar.bottom;
    return { 0, top, width, top + rowsShown() * rowHeight() + 2 * scaled(margin, shell_.dpi()) };
}

void StartMenu::open()
{
    // A second call leaves the open window and its list as they are.
    if (alive())
        return;
    items_ = readStartMenuItems(ui::systemMetric(ui::metric::smallIconWidth));
    if (!create({ std::u16string(shell::startMenuClass), std::u16string(shell::startMenuTitle),
            ui::style::visible, ui::style::exTopMost, menuRect() }))
        return;
    ui::setForegroundWindow(id());
}

void StartMenu::close()
{
    if (alive())
        destroyWindow();
    items_.clear();
}

void StartMenu::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const int dpi = shell_.dpi();
    auto s = [dpi](int logical) { return scaled(logical, dpi); };
    const gfx::Rect client = clientRect();
    context.fillRect(client, gfx::Brush::solid(art::menuBackground));
    context.frameRect(client, gfx::Brush::solid(art::barColor));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(art::todayText);
    context.selectFont(art::shellFont(12, false, dpi));
    const unsigned line = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix;
    const int iconSide = s(16);
    const int rows = rowsShown();
    for (int row = 0; row < rows; ++row) {
        const int top = s(margin) + row * rowHeight();
        // At 96 dpi, 4 pixels above a 16-pixel icon centre it in the 24-pixel row.
        const gfx::Rect iconArea { s(6), top + s(4), s(6) + iconSide, top + s(4) + iconSide };
        gfx::Rect textArea { s(30), top, client.right - s(4), top + rowHeight() };
        if (row == 0) {
            art::drawStartIcon(context, iconArea, dpi, art::menuBackground);
            context.drawText(u"Today", textArea, line);
            continue;
        }
        const StartMenuItem& item = items_[static_cast<std::size_t>(row - 1)];
        if (!item.icon.draw(context, iconArea))
            shell::systemSmallIcons().draw(
                context, item.genericIcon, { iconArea.left, iconArea.top }, gfx::Size { iconSide, iconSide });
        context.drawText(item.name, textArea, line);
    }
}

void StartMenu::onStylusUp(int x, int y)
{
    // The top margin has to be ruled out before the division, which truncates toward zero: with a
    // margin of 2, y = 1 would give -1 / 24 = 0 and count as a tap on Today.
    if (x < 0 || x >= clientRect().right || y < scaled(margin, shell_.dpi()))
        return;
    const int row = (y - scaled(margin, shell_.dpi())) / rowHeight();
    if (row >= rowsShown())
        return;
    if (row == 0) {
        close();
        shell_.showToday();
        return;
    }
    // Taken as a copy because close() clears items_, which would leave a reference dangling before
    // the program is started.
    const StartMenuItem item = items_[static_cast<std::size_t>(row - 1)];
    close();
    kernel::createProcess(item.program, item.arguments);
}

} // namespace kv::rom
