#include "app/lockscreen/AboutBox.h"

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
    return true;
}

void AboutBox::onActivate(std::uint32_t state, ui::WindowId other)
{
    SkinnedDialog::onActivate(state, other);
    if (state != ui::activeInactive)
        MakeFullScreen(false);
}

void AboutBox::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    // The screen may have turned: cover it again; the logo moves with the next paint.
    SkinnedDialog::onSettingChange(flags, detail);
    MakeFullScreen(false);
    invalidate();
}

void AboutBox::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    SkinnedDialog::onPaint(context, update);
    drawTitle(context, aboutTitle);
    drawBuiltinImages(context, logoLayout, skin::keyColor);
}

} // namespace kv
