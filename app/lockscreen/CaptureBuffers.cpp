#include "app/lockscreen/CaptureBuffers.h"

#include "app/lockscreen/Scale.h"
#include "common/Settings.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/RasterOp.h"
#include "platform/kernel/Time.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SurfaceMapping.h"

namespace kv {

namespace {

    constexpr gfx::ColorRef white = 0x00FFFFFF;
    // Long enough for the programs beneath a hidden locked screen to draw themselves.
    constexpr std::uint32_t revealDelayMs = 1000;

    void copyInto(const gfx::Bitmap& target, const gfx::Bitmap& source)
    {
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(target);
        context.bitBlt(0, 0, target.width(), target.height(), source, 0, 0, gfx::rop::SourceCopy);
    }

    void fill(const gfx::Bitmap& target, gfx::ColorRef colour)
    {
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(target);
        context.fillRect(target.surface().bounds(), gfx::Brush::solid(colour));
    }

} // namespace

void CaptureBuffers::create()
{
    const gfx::Rect screen = ui::screenRect();
    create(screen.width(), screen.height());
}

void CaptureBuffers::create(int width, int height)
{
    compose_ = gfx::Bitmap::create(width, height);
    capture_ = gfx::Bitmap::create(width, height);
    if (!capture_)
        ui::messageBox(0, u"No memory to create captured bitmap buffer", u"", 0);
    width_ = width;
    height_ = height;
}

void CaptureBuffers::copyBackground(gfx::DeviceContext& context, const gfx::Rect& area) const
{
    context.bitBlt(area.left, area.top, area.width(), area.height(), compose_, area.left, area.top,
        gfx::rop::SourceCopy);
}

void CaptureBuffers::free()
{
    compose_ = {};
    capture_ = {};
    width_ = 0;
    height_ = 0;
    captureDone_ = false;
}

void CaptureBuffers::prepareBackground(ui::WindowId lockWindow, bool landscapeAtStart)
{
    if (!compose_)
        return;
    fill(compose_, white);
    Settings settings;
    if (!settings.UseBackground() && IsLandscape() != landscapeAtStart) {
        fill(compose_, settings.MainDlgBackColor());
        return;
    }
    captureScreen(lockWindow);
}

void CaptureBuffers::rebuildIfResized(ui::WindowId lockWindow, bool landscapeAtStart)
{
    const gfx::Rect screen = ui::screenRect();
    if (screen.width() == width_ && screen.height() == height_)
        return;
    free();
    create();
    prepareBackground(lockWindow, landscapeAtStart);
}

void CaptureBuffers::captureScreen(ui::WindowId lockWindow)
{
    if (firstCapture_) {
        if (capture_)
            copyInto(capture_, firstCapture_);
        captureDone_ = true;
    } else if (!captureDone_ && capture_) {
        // The locked screen must not be in its own picture: hide it and let the rest draw first.
        const bool hidden = lockWindow && ui::showWindow(lockWindow, ui::showHide);
        if (hidden) {
            ui::updateWindow(lockWindow);
            kernel::sleep(revealDelayMs);
        }
        if (const auto screen = ui::SurfaceMapping::captureScreen()) {
            const gfx::Surface pixels = screen->surface();
            const gfx::Bitmap picture = gfx::Bitmap::copyOf(pixels, pixels.bounds());
            copyInto(capture_, picture);
            firstCapture_ = picture;
        }
        if (hidden)
            ui::showWindow(lockWindow, ui::show);
        captureDone_ = true;
    }
    if (capture_)
        copyInto(compose_, capture_);
}

} // namespace kv
