/*
 * Draws a push button as a skin image stretched over its area, with an optional caption on top.
 * The stylus handlers keep a pressed flag and ask for a repaint; painting joins that flag to the
 * control's own state, and faceImage turns the two into an image number. Until SetImages has given
 * a normal image, nothing is drawn at all.
 */
#include "app/lockscreen/ImageButton.h"

#include "app/lockscreen/SkinStore.h"
#include "platform/ui/ControlNumbers.h"

namespace kv {

namespace {

    constexpr std::uint32_t destinationOrSource = 0x00EE00C6;

} // namespace

ImageButton::ImageButton()
{
    // The members' initial values are already set here, so the button starts with a caption font
    // of the default face and height.
    SetFontHeight(fontHeight_);
}

void ImageButton::SetImages(int normalImage, int pressedImage, int disabledImage, gfx::ColorRef keyColour)
{
    // No repaint is asked for, unlike in SetCaption, so new images on a visible button appear at
    // its next paint.
    normalImage_ = normalImage;
    pressedImage_ = pressedImage;
    disabledImage_ = disabledImage;
    keyColour_ = keyColour;
}

void ImageButton::SetCaption(const std::u16string& caption)
{
    caption_ = caption;
    invalidate();
}

void ImageButton::SetTextColors(gfx::ColorRef textColour, gfx::ColorRef disabledTextColour)
{
    textColour_ = textColour;
    disabledTextColour_ = disabledTextColour;
}

void ImageButton::UseFont(const gfx::Font& font)
{
    captionFont_ = font;
}

void ImageButton::SetFontHeight(int height)
{
    fontHeight_ = height;
    captionFont_ = gfx::Font::create(gfx::FontDescription { fontFace_, height, 0, false, {}, 0 });
}

int ImageButton::faceImage(std::uint32_t itemState) const
{
    int chosen = normalImage_;
    if (pressed_)
        chosen = pressedImage_;
    else if (itemState == ui::ownerDraw::disabled)
        chosen = disabledImage_;
    // A state without an image of its own falls back to the normal one: after SetImages(5, 6, 0,
    // key) a disabled button shows 5.
    return chosen != 0 ? chosen : normalImage_;
}

void ImageButton::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    drawFace(context, drawState() | (pressed_ ? ui::ownerDraw::selected : 0), clientRect());
}

void ImageButton::drawFace(gfx::DeviceContext& context, std::uint32_t itemState, const gfx::Rect& area)
{
    if (normalImage_ == 0)
        return;
    context.fillRect(area, requestColor(ui::message::colorButton, context));
    const gfx::Bitmap face = SkinStore::global().image(faceImage(itemState));
    if (!face)
        return;
    if (pressedImage_ != 0)
        context.transparentBlt(area.left, area.top, area.width(), area.height(), face, 0, 0, face.width(),
            face.height(), keyColour_);
    else
        context.stretchBlt(area.left, area.top, area.width(), area.height(), face, 0, 0, face.width(),
            face.height(), destinationOrSource);

    if (caption_.empty())
        return;
    const gfx::BackgroundMode previousMode = context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(itemState == ui::ownerDraw::disabled ? disabledTextColour_ : textColour_);
    const gfx::Font previousFont = context.selectFont(captionFont_);
    const int captionHeight = context.measureText(caption_).height;
    // Counted from 0, which fits because onPaint passes the client rectangle. With an area 45 high
    // and a caption 20 high, the line runs from 22 - 10 = 12 to 32.
    const int top = area.height() / 2 - captionHeight / 2;
    gfx::Rect line { area.left, top, area.right, top + captionHeight };
    context.drawText(caption_, line, gfx::text::Center);
    if (previousFont)
        context.selectFont(previousFont);
    context.setBackgroundMode(previousMode);
}

void ImageButton::onStylusDown(int x, int y)
{
    // Changed before the base class runs, so a repaint during its handling already shows the
    // pressed face.
    pressed_ = true;
    invalidate();
    ui::Button::onStylusDown(x, y);
}

void ImageButton::onStylusUp(int x, int y)
{
    pressed_ = false;
    invalidate();
    ui::Button::onStylusUp(x, y);
}

} // namespace kv
