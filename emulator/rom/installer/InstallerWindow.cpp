/*
 * Shows one centred text in a window that covers the work area. create and handleMessage both take
 * the rectangle from workArea, so the window starts there and is placed again on each settings
 * change; onPaint lays the text out from the client area it finds at that moment.
 */
#include "emulator/rom/installer/InstallerWindow.h"

#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowCalls.h"

namespace kv::rom::installer {

gfx::Rect InstallerWindow::workArea()
{
    // Without a reported work area the whole screen is used.
    kernel::WorkArea area;
    if (!kernel::getWorkArea(area))
        return ui::screenRect();
    return { area.left, area.top, area.right, area.bottom };
}

bool InstallerWindow::create(const std::u16string& title)
{
    return Window::create({ u"PackageInstaller", title, ui::style::visible, 0, workArea() });
}

std::uint32_t InstallerWindow::handleMessage(
    std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (message == ui::message::settingChange)
        move(workArea());
    return Window::handleMessage(message, wParam, lParam);
}

void InstallerWindow::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const int dpi = context.caps().dpiY;
    gfx::Rect area = clientRect();
    context.fillRect(area, gfx::Brush::solid(ui::systemColor(ui::sysColor::window)));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(ui::systemColor(ui::sysColor::windowText));
    context.selectFont(gfx::Font::create({ u"Tahoma", -ui::scaleToScreen(13, dpi), 700 }));
    // Moves only the top edge down, so the text keeps the full width for centring and wrapping.
    area.top += ui::scaleToScreen(24, dpi);
    context.drawText(line_, area, gfx::text::Center | gfx::text::WordBreak | gfx::text::NoPrefix);
}

} // namespace kv::rom::installer
