/*
 * Paints the whole Today screen from the shell's layout and dots per inch. The date and the owner
 * are read again at each paint, so invalidating the window is enough to renew them; the Today
 * items are kept in a list that is read at creation and renewed only by reloadItems. Setting
 * changes are handed to the shell, which comes back through reloadItems or lays out all its
 * windows anew.
 */
#include "emulator/rom/shell/DesktopWindow.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"
#include "platform/gfx/Pen.h"
#include "platform/kernel/Time.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"

#include <array>

namespace kv::rom {

namespace {

    constexpr std::array<std::u16string_view, 7> dayNames
        = { u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday" };
    constexpr std::array<std::u16string_view, 12> monthNames = { u"January", u"February", u"March", u"April",
        u"May", u"June", u"July", u"August", u"September", u"October", u"November", u"December" };

    // Digits come out lowest first and go in at the front: 305 grows as "5", "05", "305". The loop
    // tests at its end so that 0 gives "0" and not an empty text.
    std::u16string number(unsigned value)
    {
        std::u16string text;
        do {
            text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
            value /= 10;
        } while (value != 0);
        return text;
    }

    // "Wednesday, December 16, 2026", as the handheld's long date reads in its locale.
    std::u16string longDate(const kernel::SystemTime& time)
    {
        // Days count from 0 for Sunday but months from 1, hence the month - 1 below. A time
        // outside these ranges gives an empty date instead of a read past the tables.
        if (time.dayOfWeek >= dayNames.size() || time.month < 1 || time.month > monthNames.size())
            return {};
        return std::u16string(dayNames[time.dayOfWeek]) + u", " + std::u16string(monthNames[time.month - 1u])
            + u" " + number(time.day) + u", " + number(time.year);
    }

    std::u16string ownerLine()
    {
        const auto name
            = shell::readRegistryString(kernel::RegistryRoot::currentUser, u"ControlPanel\\Owner", u"Name");
        // A missing value and an empty name read the same to the user.
        return name && !name->empty() ? u"Owner: " + *name : u"Owner not set";
    }

    // The long date in the largest header size that fits the width: the longest day and month
    // names do not fit a narrow screen at the usual size.
    gfx::Font fittingDateFont(gfx::DeviceContext& context, std::u16string_view date, int width, int dpi)
    {
        constexpr int largest = 13;
        constexpr int smallest = 9;
        // Tries 13, 12, 11 and 10 and takes the first that fits. Size 9 is returned without
        // measuring, so a date too wide even for that is still drawn at 9.
        for (int size = largest; size > smallest; --size) {
            gfx::Font font = art::shellFont(size, true, dpi);
            // The text is measured in the font selected into the context, so each candidate has to
            // be selected first.
            context.selectFont(font);
            if (context.measureText(date).width <= width)
                return font;
        }
        return art::shellFont(smallest, true, dpi);
    }

    void drawLine(gfx::DeviceContext& context, std::u16string_view text, gfx::Rect area,
        const gfx::Font& font, gfx::ColorRef color)
    {
        context.selectFont(font);
        context.setTextColor(color);
        context.drawText(text, area, gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
    }

} // namespace

void DesktopWindow::onCreate()
{
    items_ = readTodayItems();
}

void DesktopWindow::reloadItems()
{
    items_ = readTodayItems();
    invalidate();
}

void DesktopWindow::onSettingChange(std::uint32_t what, std::uint32_t)
{
    // A Today refresh only reloads the items. Every other setting change is treated as a possible
    // change of the screen and leads to a new layout.
    if (what == shell::todayRefresh)
        shell_.todayChanged();
    else
        shell_.screenChanged();
}

void DesktopWindow::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const ShellLayout& layout = shell_.layout();
    const int dpi = shell_.dpi();
    // All the distances below are logical units, scaled here to the device's dots per inch.
    auto s = [dpi](int logical) { return scaled(logical, dpi); };
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.fillRect(layout.screen, gfx::Brush::solid(art::todayBackground));

    // The header: date and owner on the header colour.
    const int headerTop = layout.today.top;
    const gfx::Rect header { 0, headerTop, layout.screen.right, headerTop + s(52) };
    context.fillRect(header, gfx::Brush::solid(art::todayHeader));
    context.fillRect(
        { 0, header.bottom, header.right, header.bottom + s(3) }, gfx::Brush::solid(art::accent));
    // The date takes units 6 to 28 of the header and the owner 28 to 48, which leaves 4 free above
    // the header's end at 52.
    const gfx::Rect dateArea { s(10), headerTop + s(6), header.right - s(6), headerTop + s(28) };
    const std::u16string date = longDate(kernel::localTime());
    drawLine(
        context, date, dateArea, fittingDateFont(context, date, dateArea.width(), dpi), art::barTextColor);
    drawLine(context, ownerLine(), { s(10), headerTop + s(28), header.right - s(6), headerTop + s(48) },
        art::shellFont(11, false, dpi), art::barTextColor);

    // One row per item: a bullet, the name, the item's line under it, a rule.
    const auto nameFont = art::shellFont(12, true, dpi);
    const auto detailFont = art::shellFont(11, false, dpi);
    const auto rule = gfx::Brush::solid(art::todayRule);
    // Past the accent strip of 3 units, then 4 units of space.
    int top = header.bottom + s(3) + s(4);
    for (const TodayItem& item : items_) {
        // The first item that does not fit above the bottom bar ends the list, with all the items
        // after it. Were the scale one and the bar at 294, a row starting at 258 would still be
        // drawn and one at 259 would not.
        if (top + s(36) > layout.menuBar.top)
            break;
        context.fillRect({ s(10), top + s(9), s(18), top + s(17) }, gfx::Brush::solid(art::todayHeader));
        drawLine(context, item.name, { s(26), top + s(2), layout.screen.right - s(6), top + s(19) }, nameFont,
            art::todayText);
        drawLine(context, item.text, { s(26), top + s(18), layout.screen.right - s(6), top + s(34) },
            detailFont, art::todayDetail);
        context.fillRect({ s(8), top + s(36), layout.screen.right - s(8), top + s(37) }, rule);
        // Rows are 40 units apart; the rule ends at 37, which leaves 3 before the next row.
        top += s(40);
    }

    // Painted last, so that it covers the rule of a last row that ends exactly at the bar.
    context.fillRect(layout.menuBar, gfx::Brush::solid(art::barColor));
}

} // namespace kv::rom
