/*
 * Converts between 96-dpi logical units and pixels with one pair of process-wide resolutions.
 * Until setDisplayDpi has run both are 96, so units and pixels are equal; layout computed before
 * that call would not match layout computed after it on a denser screen.
 */
#include "app/lockscreen/Scale.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/SurfaceMapping.h"
#include "platform/ui/SystemMetrics.h"

#include <atomic>
#include <cstdlib>

namespace kv {

namespace {

    // Written once at start-up on the main thread, read by any thread afterwards.
    std::atomic<int> dpiX { 96 };
    std::atomic<int> dpiY { 96 };

    int scaled(int logical, int dpi)
    {
        // Rounds the magnitude and restores the sign afterwards: at 144 dpi, 5 units give (720 +
        // 48) / 96 = 8 pixels and -5 give -8.
        const long long magnitude = (std::llabs(logical) * static_cast<long long>(dpi) + 48) / 96;
        return static_cast<int>(logical < 0 ? -magnitude : magnitude);
    }

    int logical(int pixels, int dpi)
    {
        // Meant for sizes of 0 or more; the division relies on setDisplayDpi refusing values below
        // 1.
        return static_cast<int>((pixels * 96LL + dpi / 2) / dpi);
    }

} // namespace

DisplayDpi readDisplayDpi()
{
    ui::adoptDeviceScreen();
    gfx::DeviceContext screen = gfx::DeviceContext::createCompatible(nullptr);
    return { screen.deviceCaps(gfx::DeviceCap::LogPixelsX), screen.deviceCaps(gfx::DeviceCap::LogPixelsY) };
}

void setDisplayDpi(DisplayDpi dpi)
{
    // A context without a resolution would divide by zero later; the handheld's default stands.
    dpiX = dpi.x > 0 ? dpi.x : 96;
    dpiY = dpi.y > 0 ? dpi.y : 96;
}

DisplayDpi displayDpi()
{
    return { dpiX, dpiY };
}

int ScaleX(int logical)
{
    return scaled(logical, dpiX);
}
int ScaleY(int logical)
{
    return scaled(logical, dpiY);
}

int LogicalWidth()
{
    return logical(ui::systemMetric(ui::metric::screenWidth), dpiX);
}
int LogicalHeight()
{
    return logical(ui::systemMetric(ui::metric::screenHeight), dpiY);
}

bool IsLandscape()
{
    return ui::systemMetric(ui::metric::screenWidth) >= ui::systemMetric(ui::metric::screenHeight);
}

} // namespace kv
