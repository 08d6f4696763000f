/*
 * Paints a label, an icon or a bitmap, whichever the kind bits of the style select, and turns a
 * stylus press and lift into a click for the parent. An image set by the program takes precedence
 * over the one the resource number names, until a refresh from a template drops it. The style is
 * read afresh at each use, so no copy of the kind can fall out of step.
 */
#include "platform/ui/Static.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ResourceTable.h"

namespace kv::ui {

bool Static::showsImage() const
{
    // The kind is a number held in several bits, so it is masked and compared whole rather than
    // tested bit by bit.
    const std::uint32_t kind = style() & style::staticKindMask;
    return kind == style::staticIcon || kind == style::staticBitmap;
}

bool Static::acceptsStylus() const
{
    return (style() & style::staticNotify) != 0;
}

void Static::setIcon(const Icon& icon)
{
    icon_ = icon;
    invalidate();
}

void Static::setBitmap(const gfx::Bitmap& bitmap)
{
    bitmap_ = bitmap;
    invalidate();
}

void Static::paintImage(gfx::DeviceContext& context, const gfx::Rect& area) const
{
    // Images are read from the program's resources at each paint, so nothing stale is kept.
    const auto id = static_cast<ResourceId>(resource());
    const bool isIcon = (style() & style::staticKindMask) == style::staticIcon;
    const Icon icon = isIcon ? icon_.value_or(loadIcon(id)) : Icon {};
    const gfx::Bitmap bitmap = isIcon ? icon.image : bitmap_.value_or(loadBitmap(id));
    // Without an image the control shows just the background that onPaint has already filled.
    if (!bitmap)
        return;
    const int width = bitmap.width(), height = bitmap.height();
    gfx::Point at {};
    // An image larger than the area gets a negative offset and is cut evenly: 32 pixels in an area
    // of 20 start at -6.
    if (style() & style::staticCenterImage)
        at = { (area.width() - width) / 2, (area.height() - height) / 2 };
    if (isIcon)
        icon.draw(context, gfx::Rect::fromSize(at.x, at.y, width, height));
    else
        context.bitBlt(at.x, at.y, width, height, bitmap, 0, 0, gfx::rop::SourceCopy);
}

void Static::refreshFromTemplate(const DialogItem& item)
{
    if (showsImage()) {
        // Both must go, since paintImage prefers them and the template's resource would otherwise
        // stay hidden.
        icon_.reset();
        bitmap_.reset();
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
        paintImage(context, area);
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
    // A lift counts only if the press began here and ends inside; sliding off cancels it. The flag
    // is cleared before the parent is told, so its handler finds the press finished.
    const bool clicked = pressed_ && clientRect().contains({ x, y });
    pressed_ = false;
    if (clicked)
        notifyParent(notification::clicked);
}

} // namespace kv::ui
