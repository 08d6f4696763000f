/*
 * Answers questions about sizes and colours by index number. Screen width and height come from the
 * current screen rectangle, the other sizes from a table of 96-dpi values scaled by the vertical
 * resolution. Colours are passed on to the graphics layer once the flag bit is removed.
 */
#include "platform/ui/SystemMetrics.h"

#include "platform/gfx/Brush.h"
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

    int screenDpi()
    {
        // Comes first so that the resolution read next is the device's.
        adoptDeviceScreen();
        return gfx::Screen::current()->caps().dpiY;
    }

} // namespace

int scaleToScreen(int size96, int dpi)
{
    // Adding 48, half of 96, rounds to the nearest: 13 at 144 dpi is (1872 + 48) / 96 = 20. The
    // sign is put back afterwards, so -13 gives -20.
    const int magnitude = (std::abs(size96) * dpi + 48) / 96;
    return size96 < 0 ? -magnitude : magnitude;
}

int systemMetric(int index)
{
    if (index == metric::screenWidth || index == metric::screenHeight) {
        gfx::Rect screen = screenRect();
        // With no rectangle to go by, the size recorded in the screen's capabilities serves.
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
    // For example 0x40000005 and 5 both select the window colour.
    return gfx::systemColor(static_cast<gfx::SystemColor>(index & ~sysColor::indexFlag));
}

} // namespace kv::ui
