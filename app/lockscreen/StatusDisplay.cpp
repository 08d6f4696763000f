/*
 * Paints the locked screen's status layer and, in the same pass, reacts to what it reads. Draw
 * takes the settings, paints the corners, has the layout computed from what is switched on, then
 * adds time, date, counters and finally the call block. Fonts must be created before the first
 * Draw. Two things carry over between paints: the remembered counts, which show whether a counter
 * rose, and the call state, which moves the call band through its redraw and removal. Positions
 * are logical units, turned into pixels by the drawing helpers.
 */
#include "app/lockscreen/StatusDisplay.h"

#include "app/lockscreen/Layout.h"
#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/NotificationSounds.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinImages.h"
#include "app/lockscreen/SkinStore.h"
#include "app/lockscreen/StatusLayout.h"
#include "app/monitor/CallMonitor.h"
#include "app/monitor/NotificationMonitor.h"
#include "common/Settings.h"
#include "platform/kernel/LocaleFormat.h"
#include "platform/kernel/Power.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kv {

namespace {

    // Single line, centred both ways; single line, centred across and top-aligned.
    constexpr unsigned centredText = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::Center;
    constexpr unsigned topCentredText = gfx::text::SingleLine | gfx::text::Center;

    constexpr gfx::ColorRef black = 0x000000;
    constexpr gfx::ColorRef white = 0xFFFFFF;

    // Paints with an unanswered call waiting for the band to be drawn anew; see drawCallBlock.
    int callPaintsWaiting = 0;

    std::u16string percentText(int percent)
    {
        std::array<char, 16> text {};
        std::snprintf(text.data(), text.size(), "%d%% ", percent);
        // The text keeps a space after the sign, so 85 becomes "85% ", and the centring includes
        // that space.
        return kernel::toUtf16(text.data());
    }

    std::u16string megabytesText(double megabytes)
    {
        std::array<char, 64> text {};
        std::snprintf(text.data(), text.size(), "%.2f MB", megabytes);
        return kernel::toUtf16(text.data());
    }

    std::u16string countText(std::uint32_t count)
    {
        std::array<char, 16> text {};
        std::snprintf(text.data(), text.size(), "%d", static_cast<int>(count));
        return kernel::toUtf16(text.data());
    }

    void drawSkinImage(gfx::DeviceContext& surface, int number, const gfx::Rect& logical, gfx::ColorRef key)
    {
        const gfx::Bitmap image = SkinStore::global().image(number);
        if (!image)
            return;
        // Callers pass logical rectangles and must not scale them first. Only areas given to
        // invalidateArea are converted by the caller.
        const gfx::Rect target = toPixels(logical);
        surface.transparentBlt(target.left, target.top, target.width(), target.height(), image, 0, 0,
            image.width(), image.height(), key);
    }

    void drawText(
        gfx::DeviceContext& surface, std::u16string_view text, const gfx::Rect& logical, unsigned format)
    {
        gfx::Rect target = toPixels(logical);
        surface.drawText(text, target, format);
    }

    gfx::Font statusFont(int points, bool italic)
    {
        const int dpiY = displayDpi().y;
        // The size counts pixels at 96 dpi: 40 at 120 dpi gives (4800 + 48) / 96 = 50, negated to
        // ask for a character height.
        return gfx::Font::create(
            { u"Tahoma", -((points * dpiY + 48) / 96), 700, italic, gfx::FontQuality::ClearType, 0x20 });
    }

} // namespace

void StatusDisplay::createFonts()
{
    timeFont_ = statusFont(40, false);
    dateFont_ = statusFont(24, true);
}

void StatusDisplay::Draw(gfx::DeviceContext& surface)
{
    NotificationMonitor* monitor = screen_.notificationMonitor();
    // Alerts that are there when the lock begins are not new, whatever is shown.
    if (monitor)
        NotificationSounds::takeInitialAlerts(static_cast<std::uint32_t>(monitor->alertCount()));

    Settings settings;
    // With the information layer off, the call block and the counter checks are skipped too, so
    // this paint neither wakes the display nor reaches the notification sounds.
    if (!settings.ShowInfo())
        return;
    const gfx::ColorRef textColour = settings.TextColor();
    drawCorners(surface, settings, textColour);

    const bool showTime = settings.ShowTime();
    const bool showDate = settings.ShowDate();
    // The order of these four flags must match the icon array in drawCounters, which reads them by
    // index.
    const CountersShown counterShown { settings.ShowAlarm(), settings.ShowEmail(), settings.ShowMessage(),
        settings.ShowCallInf() };
    // The layout needs only how many counters are on, not which: alarm and e-mail alone give 2.
    const StatusLayout layout = layoutStatus({ LogicalWidth(), LogicalHeight(), settings.InfoPlace(),
        showTime, showDate, static_cast<int>(std::count(counterShown.begin(), counterShown.end(), true)) });
    // The setting picks the shadow's colour, black or white; DrawShadowedText draws the shadow
    // copies either way.
    const Colours colours { textColour, settings.ShowShadow() ? black : white };
    const kernel::SystemTime now = kernel::localTime();
    surface.setBackgroundMode(gfx::BackgroundMode::Transparent);
    if (showTime) {
        const gfx::Font previous = surface.selectFont(timeFont_);
        DrawShadowedText(
            surface, layout.timeLine, kernel::formatTime(now, kernel::timeFormat::noSeconds), colours);
        // The earlier font is selected again, so the surface doesn't keep holding one of this
        // object's fonts.
        surface.selectFont(previous);
    }
    if (showDate) {
        const gfx::Font previous = surface.selectFont(dateFont_);
        DrawShadowedText(surface, layout.dateLine, kernel::formatShortDate(now), colours);
        surface.selectFont(previous);
    }
    // When the layout has no room or no counters to place, the monitor isn't read, and the
    // remembered counts stay as they were.
    if (!layout.counterLefts.empty())
        drawCounters(surface, settings, counterShown, layout, textColour);
    // Drawn last, so the call band lies over the time, date and counters.
    drawCallBlock(surface, textColour);
}

void StatusDisplay::drawCorners(gfx::DeviceContext& surface, Settings& settings, gfx::ColorRef textColour)
{
    const bool showBattery = settings.ShowBatt();
    const bool showMemory = settings.ShowMem();
    // The memory figure's readiness holds back both corners, the battery included. Returning here
    // also leaves the repaint request standing, since it is cleared only after the corners are
    // drawn.
    if (!(showBattery || showMemory) || !screen_.memoryReady())
        return;
    const int width = LogicalWidth();
    const int height = LogicalHeight();
    // Both texts lie over their images: neither may paint a box behind it.
    surface.setBackgroundMode(gfx::BackgroundMode::Transparent);
    surface.setTextColor(textColour);
    if (showBattery) {
        kernel::PowerStatus power;
        kernel::getPowerStatus(power, false);
        // An unknown level (255) shows as full.
        const int percent = std::min<int>(power.batteryLifePercent, 100);
        drawSkinImage(surface, skin::image::batteryIcon, batteryImageRect(height), skin::keyColor);
        drawText(surface, percentText(percent), batteryTextRect(height), centredText);
    }
    if (showMemory) {
        drawSkinImage(surface, skin::image::memoryIcon, memoryImageRect(width, height), skin::keyColor);
        drawText(surface, megabytesText(screen_.freeMemoryMB()), memoryTextRect(width, height), centredText);
    }
    screen_.clearRepaintAll();
}

void StatusDisplay::drawCounters(gfx::DeviceContext& surface, Settings& settings, const CountersShown& shown,
    const StatusLayout& layout, gfx::ColorRef textColour)
{
    NotificationMonitor* monitor = screen_.notificationMonitor();
    if (!monitor)
        return;
    // Due reminders are handled before the counts are taken, so the icons and the comparison below
    // both work from the state this leaves.
    monitor->checkDueReminders();
    const NotificationCounts read = monitor->readCounts();
    const CounterValues counts { static_cast<std::uint32_t>(monitor->alertCount()),
        static_cast<std::uint32_t>(read.missedCalls), static_cast<std::uint32_t>(read.sms),
        static_cast<std::uint32_t>(read.email) };

    struct Icon {
        bool shown;
        int image;
        std::uint32_t count;
    };
    // Left to right.
    const std::array<Icon, 4> icons { { { shown[0], skin::image::alertIcon, counts.alerts },
        { shown[1], skin::image::emailIcon, counts.email }, { shown[2], skin::image::smsIcon, counts.sms },
        { shown[3], skin::image::missedCallIcon, counts.missedCalls } } };
    // The positions hold places for shown icons only, so the iterator advances only when one is
    // drawn. With just e-mail and missed calls on, they take the first and second place. The end
    // check guards against a layout with fewer places than icons.
    auto left = layout.counterLefts.begin();
    for (const Icon& icon : icons)
        if (icon.shown && left != layout.counterLefts.end())
            DrawCounterIcon(
                surface, icon.image, *left++, layout.countersTop, countText(icon.count), textColour);

    // New mail alone does not turn the screen on.
    const CounterValues& last = NotificationSounds::last();
    // Only a rise counts: SMS going from 2 to 3 wakes the display, 3 to 2 does not. Hidden
    // counters are compared as well, as long as at least one place is laid out.
    if (counts.alerts > last.alerts || counts.missedCalls > last.missedCalls || counts.sms > last.sms)
        screen_.WakeDisplay();
    NotificationSounds::afterCountsRead(screen_, *monitor, settings, counts);
    // Must stay last: the comparison and the sounds above need the earlier counts, which this
    // replaces.
    NotificationSounds::remember(counts);
}

void StatusDisplay::drawCallBlock(gfx::DeviceContext& surface, gfx::ColorRef textColour)
{
    CallMonitor* calls = screen_.callMonitor();
    if (!calls)
        return;
    const int width = LogicalWidth();
    const int middle = LogicalHeight() / 2;
    // The band is 80 units tall around the middle: a logical height of 320 gives 120 to 200. The
    // four lines start 20 apart, at 120, 140, 160 and 180, though they are drawn in a different
    // order.
    const gfx::Rect band { 10, middle - 40, width - 10, middle + 40 };
    if (calls->callShown() && calls->incoming()) {
        drawSkinImage(surface, skin::image::callBand, band, skin::callBandKeyColor);
        if (calls->callState() == 0) {
            // The phone program's own window may still cover the band at first: it is drawn again
            // once (on later platforms one paint later, when that window has gone).
            if (calls->platformVersion() < 5 || ++callPaintsWaiting >= 2) {
                // Below version 5 the first paint gets here at once and leaves the counter alone.
                // From version 5 on, the first paint only raises it to 1 and the second gets here.
                // The reset prepares it for the next call.
                callPaintsWaiting = 0;
                screen_.invalidateArea(toPixels(band), false);
                // State 1 stops the repetition; if it stayed 0, the invalidated band would keep
                // asking for further paints.
                calls->setCallState(1);
            }
        }
        surface.setBackgroundMode(gfx::BackgroundMode::Transparent);
        surface.setTextColor(textColour);
        const auto line = [&](std::u16string_view text, int top) {
            drawText(surface, text, { 10, top, width - 10, band.bottom }, topCentredText);
        };
        line(u"Incoming Call:", middle - 40);
        line(calls->number(), middle);
        // The look-up comes before the name fields are read, so the lines below show its result.
        calls->lookUpCaller();
        line(calls->name1() + u" " + calls->name2(), middle - 20);
        line(calls->name3(), middle + 20);
    }
    // The band was drawn and the call is no longer shown: one more paint of that area, now without
    // the band, removes it. State 2 keeps this from happening again on later paints.
    if (!calls->callShown() && calls->callState() == 1) {
        screen_.invalidateArea(toPixels(band), false);
        calls->setCallState(2);
    }
}

void StatusDisplay::DrawShadowedText(
    gfx::DeviceContext& surface, const gfx::Rect& logical, std::u16string_view text, const Colours& colours)
{
    surface.setTextColor(colours.shadow);
    // Two shadow copies lie one logical unit up-left and down-right. The real text must come last,
    // or the shadow would cover it.
    drawText(surface, text, logical.offset(-1, -1), centredText);
    drawText(surface, text, logical.offset(1, 1), centredText);
    surface.setTextColor(colours.text);
    drawText(surface, text, logical, centredText);
}

void StatusDisplay::DrawCounterIcon(
    gfx::DeviceContext& surface, int image, int x, int y, std::u16string_view text, gfx::ColorRef textColour)
{
    drawSkinImage(
        surface, image, gfx::Rect::fromSize(x, y, counterIconSize, counterIconSize), skin::keyColor);
    surface.setBackgroundMode(gfx::BackgroundMode::Transparent);
    surface.setTextColor(textColour);
    // The count is centred in the left half of the icon, over the image: a 40-unit icon at x = 100
    // puts it between 100 and 120. It is drawn after the image so that it stays visible.
    drawText(surface, text, { x, y, x + counterIconSize / 2, y + counterIconSize }, centredText);
}

} // namespace kv
