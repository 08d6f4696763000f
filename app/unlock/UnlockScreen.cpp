/*
 * Keeps one finished picture of the screen in background_ and serves every paint from it. A
 * derived screen composes the picture through drawBackground(), which also hands each listed
 * control its piece, and onPaint() then copies just the damaged rectangle. A turn can be noticed
 * by a paint or by a size change; either one calls the derived turn() to lay the screen out again.
 */
#include "app/unlock/UnlockScreen.h"

#include "app/lockscreen/SkinImages.h"
#include "app/lockscreen/SkinStore.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

#include <algorithm>

namespace kv {

void UnlockScreen::drawBackground(
    int imageNumber, const LayoutPair& decorations, std::span<const std::uint32_t> controlsOverIt)
{
    const gfx::Rect area = clientRect();
    // An empty client area still gets a bitmap of at least one pixel each way: 0 by 320 becomes 1
    // by 320.
    background_ = gfx::Bitmap::create(std::max(area.width(), 1), std::max(area.height(), 1));
    gfx::DeviceContext canvas = gfx::DeviceContext::createCompatible(nullptr);
    canvas.selectBitmap(background_);
    // Without a skin image the stretch is skipped, and the decorations are still drawn.
    if (const gfx::Bitmap image = SkinStore::global().image(imageNumber))
        canvas.stretchBlt(0, 0, area.width(), area.height(), image, 0, 0, image.width(), image.height(),
            gfx::rop::SourceCopy);
    drawSkinImages(canvas, decorations, skin::keyColor);
    // The control backgrounds are cut from the finished picture, so this follows all drawing and
    // precedes the repaint.
    buildControlBrushes(background_, controlsOverIt);
    invalidate(true);
}

void UnlockScreen::fullScreenMessage(std::u16string_view text)
{
    MakeFullScreen(true);
    ui::messageBox(id(), text, u"Password", 0);
    MakeFullScreen(true);
}

void UnlockScreen::comeToFront(std::uint32_t timerId)
{
    ui::setForegroundWindow(id());
    MakeFullScreen(true);
    // A window timer keeps firing until it is killed, so this line is what makes the call
    // one-shot.
    killTimer(timerId);
}

void UnlockScreen::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    if (orientationChanged()) {
        // Recorded before turn(), so that a repaint requested by the new layout does not find the
        // same turn again and lay out endlessly.
        recordOrientation();
        turn();
    }
    // Only what needs painting: the controls over the rest are not painted again.
    context.bitBlt(update.left, update.top, update.width(), update.height(), background_, update.left,
        update.top, gfx::rop::SourceCopy);
}

void UnlockScreen::onActivate(std::uint32_t state, ui::WindowId other)
{
    SkinnedDialog::onActivate(state, other);
    // Only the low word holds the activation state; in Win32 the high word tells whether the
    // window is minimised.
    if ((state & 0xFFFF) != ui::activeInactive)
        MakeFullScreen(true);
}

void UnlockScreen::onSize(int width, int height)
{
    const bool turned = orientationChanged();
    SkinnedDialog::onSize(width, height);
    if (turned)
        turn();
}

void UnlockScreen::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    // The screen may have turned: cover it again; the size change lays the screen out.
    SkinnedDialog::onSettingChange(flags, detail);
    MakeFullScreen(true);
}

void UnlockScreen::onControlColor(std::uint32_t message, ui::ColorRequest& request)
{
    // The base handler goes first, so the skin's text colour is the one that stays.
    SkinnedDialog::onControlColor(message, request);
    // The password field's mask too: it shows the dark background behind it.
    if (request.control && request.context)
        request.context->setTextColor(SkinStore::global().textColor());
}

} // namespace kv
