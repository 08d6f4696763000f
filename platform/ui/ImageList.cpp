/*
 * Stores each added picture as its own bitmap and draws it by index. Strips are cut into cells of
 * the list's image size, and single images are scaled to it on entry. An index is a position in
 * the order of adding and stays valid, since nothing here takes images out.
 */
#include "platform/ui/ImageList.h"

#include "platform/gfx/RasterOp.h"

namespace kv::ui {

int ImageList::addStrip(const gfx::Bitmap& strip)
{
    if (!strip || imageSize_.width <= 0 || imageSize_.height <= 0)
        return -1;
    const int first = count();
    // A 70-pixel strip with 16-pixel cells gives 4; the last 6 pixels are ignored.
    const int cells = strip.width() / imageSize_.width;
    for (int cell = 0; cell < cells; ++cell) {
        gfx::Bitmap image = gfx::Bitmap::copyOf(strip.surface(),
            gfx::Rect::fromSize(cell * imageSize_.width, 0, imageSize_.width, imageSize_.height));
        // Cells copied before a failure stay in the list, and the index of the first is still
        // returned.
        if (!image)
            break;
        images_.push_back(std::move(image));
    }
    return count() > first ? first : -1;
}

int ImageList::add(const gfx::Bitmap& image)
{
    if (!image)
        return -1;
    gfx::Bitmap scaled = gfx::Bitmap::create(imageSize_.width, imageSize_.height);
    if (!scaled)
        return -1;
    gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
    context.selectBitmap(scaled);
    context.stretchBlt(0, 0, imageSize_.width, imageSize_.height, image, 0, 0, image.width(), image.height(),
        gfx::rop::SourceCopy);
    images_.push_back(std::move(scaled));
    return count() - 1;
}

bool ImageList::draw(
    gfx::DeviceContext& context, int index, gfx::Point at, std::optional<gfx::Size> size) const
{
    if (index < 0 || index >= count())
        return false;
    const gfx::Bitmap& image = images_[static_cast<std::size_t>(index)];
    const gfx::Size target = size.value_or(gfx::Size { image.width(), image.height() });
    // Without a key colour the image is copied whole, background included.
    if (keyColor_)
        return context.transparentBlt(
            at.x, at.y, target.width, target.height, image, 0, 0, image.width(), image.height(), *keyColor_);
    return context.stretchBlt(at.x, at.y, target.width, target.height, image, 0, 0, image.width(),
        image.height(), gfx::rop::SourceCopy);
}

} // namespace kv::ui
