#include "platform/ui/SystemMetrics.h"

#include "platform/gfx/Screen.h"
#include "platform/ui/SurfaceMapping.h"
#include "platform/ui/WindowCalls.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace kv::ui {

namespace {

    // Sizes at 96 dpi.
    constexpr std::array<std::pair<int, int>, 18> sizes96 = { {
        { metric::verticalScrollWidth, 13 },
        { metric::horizontalScrollHeight, 13 },
        { metric::captionHeight, 26 },
        { metric::borderWidth, 1 },
        { metric::borderHeight, 1 },
        { metric::dialogFrameWidth, 3 },
        { metric::dialogFrameHeight, 3 },
        { metric::verticalThumbHeight, 13 },
        { metric::horizontalThumbWidth, 13 },
        { metric::iconWidth, 32 },
        { metric::iconHeight, 32 },
        { metric::menuHeight, 26 },
        { metric::verticalScrollArrowHeight, 13 },
        { metric::horizontalScrollArrowWidth, 13 },
        { metric::edgeWidth, 2 },
        { metric::edgeHeight, 2 },
        { metric::smallIconWidth, 16 },
        { metric::smallIconHeight, 16 },
    } };

    // The light scheme of the handheld: white dialogs, black text, dark blue selection.
    constexpr std::array<std::pair<std::uint32_t, gfx::ColorRef>, 16> colors = { {
        { sysColor::scrollBar, gfx::rgb(0xC0, 0xC0, 0xC0) },
        { sysColor::window, gfx::rgb(0xFF, 0xFF, 0xFF) },
        { sysColor::windowFrame, gfx::rgb(0, 0, 0) },
        { sysColor::menuText, gfx::rgb(0, 0, 0) },
        { sysColor::windowText, gfx::rgb(0, 0, 0) },
        { sysColor::highlight, gfx::rgb(0, 0, 0x80) },
        { sysColor::highlightText, gfx::rgb(0xFF, 0xFF, 0xFF) },
        { sysColor::buttonFace, gfx::rgb(0xFF, 0xFF, 0xFF) },
        { sysColor::buttonShadow, gfx::rgb(0x80, 0x80, 0x80) },
        { sysColor::grayText, gfx::rgb(0x80, 0x80, 0x80) },
        { sysColor::buttonText, gfx::rgb(0, 0, 0) },
        { sysColor::buttonHighlight, gfx::rgb(0xFF, 0xFF, 0xFF) },
        { sysColor::darkShadow3d, gfx::rgb(0, 0, 0) },
        { sysColor::light3d, gfx::rgb(0xC0, 0xC0, 0xC0) },
        { sysColor::staticBackground, gfx::rgb(0xFF, 0xFF, 0xFF) },
        { sysColor::staticText, gfx::rgb(0, 0, 0) },
    } };

    int screenDpi()
    {
        adoptDeviceScreen();
        return gfx::Screen::current()->caps().dpiY;
    }

} // namespace

int scaleToScreen(int size96, int dpi)
{
    const int magnitude = (std::abs(size96) * dpi + 48) / 96;
    return size96 < 0 ? -magnitude : magnitude;
}

int systemMetric(int index)
{
    if (index == metric::screenWidth || index == metric::screenHeight) {
        gfx::Rect screen = screenRect();
        if (screen.empty()) {
            const gfx::DeviceCaps& caps = gfx::Screen::current()->caps();
            screen = gfx::Rect::fromSize(0, 0, caps.screenWidth, caps.screenHeight);
        }
        return index == metric::screenWidth ? screen.width() : screen.height();
    }
    for (const auto& [known, size] : sizes96)
        if (known == index)
            return scaleToScreen(size, screenDpi());
    return 0;
}

gfx::ColorRef systemColor(std::uint32_t index)
{
    const std::uint32_t plain = index & ~sysColor::indexFlag;
    for (const auto& [known, color] : colors)
        if (known == plain)
            return color;
    return gfx::rgb(0, 0, 0);
}

} // namespace kv::ui
