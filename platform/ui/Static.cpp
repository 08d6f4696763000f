#include "platform/ui/Static.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"

namespace kv::ui {

bool Static::showsImage() const
{
    const std::uint32_t kind = style() & style::staticKindMask;
    return kind == style::staticIcon || kind == style::staticBitmap;
}

bool Static::acceptsStylus() const
{
    return (style() & style::staticNotify) != 0;
}

void Static::setImage(const ImageResource& image)
{
    image_ = image;
    invalidate();
}

ImageResource Static::image() const
{
    return image_ ? *image_ : Resources::image(resource());
}

void Static::refreshFromTemplate(const DialogItem& item)
{
    if (showsImage()) {
        image_.reset();
        setResource(item.resource);
    } else {
        setText(std::u16string(item.text));
    }
}

void Static::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Brush background = requestColor(message::colorStatic, context);
    const gfx::Rect area = clientRect();
    context.fillRect(area, background);
    if (showsImage()) {
        const ImageResource picture = image();
        if (!picture.bitmap)
            return;
        const int width = picture.bitmap.width(), height = picture.bitmap.height();
        int x = 0, y = 0;
        if (style() & style::staticCenterImage) {
            x = (area.width() - width) / 2;
            y = (area.height() - height) / 2;
        }
        if (picture.keyColor)
            context.transparentBlt(
                x, y, width, height, picture.bitmap, 0, 0, width, height, *picture.keyColor);
        else
            context.bitBlt(x, y, width, height, picture.bitmap, 0, 0, gfx::rop::SourceCopy);
        return;
    }
    if (font())
        context.selectFont(font());
    unsigned format = gfx::text::NoPrefix;
    switch (style() & style::staticKindMask) {
    case style::staticCenter:
        format |= gfx::text::Center | gfx::text::WordBreak;
        break;
    case style::staticRight:
        format |= gfx::text::Right | gfx::text::WordBreak;
        break;
    case style::staticLeftNoWordWrap:
        format |= gfx::text::SingleLine;
        break;
    default:
        format |= gfx::text::WordBreak;
        break;
    }
    gfx::Rect textArea = area;
    context.drawText(text(), textArea, format);
}

void Static::onStylusDown(int, int)
{
    pressed_ = true;
}

void Static::onStylusUp(int x, int y)
{
    const bool clicked = pressed_ && clientRect().contains({ x, y });
    pressed_ = false;
    if (clicked)
        notifyParent(notification::clicked);
}

} // namespace kv::ui
