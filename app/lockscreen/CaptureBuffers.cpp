/*
 * Builds the picture behind the locked screen in an off-screen bitmap, from which paints copy the
 * part they need. prepareBackground chooses between a list image, a plain colour and the captured
 * screen, and captureScreen works from the first capture once there is one. A change of the
 * screen's size goes through free, create and prepareBackground in that order; free leaves the
 * first capture alone, so it can fill the new bitmaps.
 */
#include "app/lockscreen/CaptureBuffers.h"

#include "app/lockscreen/Scale.h"
#include "common/PathList.h"
#include "common/Settings.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/RasterOp.h"
#include "platform/kernel/Time.h"
#include "platform/shell/ImageFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SurfaceMapping.h"

#include <algorithm>

namespace kv {

namespace {

    constexpr gfx::ColorRef white = 0x00FFFFFF;
    constexpr std::u16string_view notDrawnYet = u"start";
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
    // Kept even when a bitmap could not be made, so rebuildIfResized does not try again until the
    // screen's size changes.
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
    // With list images in use, this reset differs from the setting at the next prepareBackground,
    // so the image is drawn into the new bitmap although its name is the same.
    lastUseBackground_ = false;
}

bool CaptureBuffers::prepareBackground(PathList& images, ui::WindowId lockWindow, bool landscapeAtStart)
{
    Settings settings;
    const bool landscape = IsLandscape();
    const bool useBackground = settings.UseBackground();
    const std::u16string file = images.flag() != 0 ? images.next() : images.current();
    if (!compose_)
        return !file.empty();

    // Stays true when nothing has to be redrawn: the bitmap keeps its picture and no capture is
    // made. With images off, a redraw makes it false, which leads on to the capture or the plain
    // colour.
    bool drawn = true;
    if (currentBackgroundFile_ == notDrawnYet || useBackground != lastUseBackground_
        || file != currentBackgroundFile_) {
        lastUseBackground_ = useBackground;
        fill(compose_, white);
        drawn = useBackground && !file.empty() && drawImage(file, settings.FillScreen());
    }
    if (!useBackground && landscape != landscapeAtStart)
        fill(compose_, settings.MainDlgBackColor());
    else if (!drawn)
        captureScreen(lockWindow);
    return !file.empty();
}

bool CaptureBuffers::drawImage(const std::u16string& file, bool fillScreen)
{
    // A user's file: whatever is wrong with it, it simply gives no image.
    const gfx::Bitmap image = shell::loadImageFile(file);
    if (!image)
        return false;
    // Recorded only after the load, so a name that never loaded does not count as drawn.
    currentBackgroundFile_ = file;
    gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
    context.selectBitmap(compose_);
    if (fillScreen) {
        context.stretchBlt(
            0, 0, width_, height_, image, 0, 0, image.width(), image.height(), gfx::rop::SourceCopy);
    } else {
        // A smaller image sits in the middle on white; a larger one shows its top-left part.
        const int x = std::max(0, (width_ - image.width()) / 2);
        // On a screen 320 pixels high, an image of 100 starts at y = 110. One of 400 would give
        // -40, which is raised to 0, so its lowest 80 rows are cut off.
        const int y = std::max(0, (height_ - image.height()) / 2);
        context.bitBlt(x, y, image.width(), image.height(), image, 0, 0, gfx::rop::SourceCopy);
    }
    return true;
}

void CaptureBuffers::rebuildIfResized(PathList& images, ui::WindowId lockWindow, bool landscapeAtStart)
{
    const gfx::Rect screen = ui::screenRect();
    if (screen.width() == width_ && screen.height() == height_)
        return;
    // Freed first, so that the old and the new screen-sized bitmaps need not fit in memory
    // together.
    free();
    create();
    // In a slideshow this also moves the list on to its next image.
    prepareBackground(images, lockWindow, landscapeAtStart);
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
            // Copied out of the mapping, which ends with this block, because the picture is kept
            // beyond it.
            const gfx::Bitmap picture = gfx::Bitmap::copyOf(pixels, pixels.bounds());
            copyInto(capture_, picture);
            firstCapture_ = picture;
        }
        if (hidden)
            ui::showWindow(lockWindow, ui::show);
        // Set even when the capture failed, so the window is not hidden and waited for again until
        // free clears the flag.
        captureDone_ = true;
    }
    // Without a capture bitmap the composition stays white, as prepareBackground filled it.
    if (capture_)
        copyInto(compose_, capture_);
}

} // namespace kv
