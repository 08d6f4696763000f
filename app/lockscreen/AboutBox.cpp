/*
 * Shows a full-screen dialog whose controls are placed from a portrait or a landscape template,
 * whichever fits the screen as it is. Opening lays the controls out and records the orientation,
 * and a later size change lays them out again once the orientation differs. Painting puts the
 * title and the logo over what the base dialog draws.
 */
#include "app/lockscreen/AboutBox.h"

#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinImages.h"
#include "app/res/LockScreenTemplates.h"
#include "platform/ui/MessageNumbers.h"

namespace kv {

namespace {

    constexpr LayoutRecord logoPortrait[] = { { skin::image::programLogo, 90, 143, 64, 64 } };
    constexpr LayoutRecord logoLandscape[] = { { skin::image::programLogo, 28, 30, 64, 64 } };
    constexpr LayoutPair logoLayout { logoPortrait, logoLandscape };

} // namespace

AboutBox::AboutBox()
    : SkinnedDialog(res::aboutBoxTemplate)
{
}

bool AboutBox::onInitDialog()
{
    MakeFullScreen(false);
    layOut();
    recordOrientation();
    return true;
}

void AboutBox::layOut()
{
    RelayoutFromTemplate(IsLandscape() ? res::dialog::aboutBoxLandscape : res::dialog::aboutBox);
}

void AboutBox::onActivate(std::uint32_t state, ui::WindowId other)
{
    SkinnedDialog::onActivate(state, other);
    if (state != ui::activeInactive)
        MakeFullScreen(false);
}

void AboutBox::onSize(int width, int height)
{
    // Asked before the base class handles the size, while the new layout waits until after it.
    const bool turned = orientationChanged();
    SkinnedDialog::onSize(width, height);
    if (turned) {
        layOut();
        invalidate();
    }
}

void AboutBox::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    SkinnedDialog::onPaint(context, update);
    drawTitle(context, aboutTitle);
    drawBuiltinImages(context, logoLayout, skin::keyColor);
}

} // namespace kv
