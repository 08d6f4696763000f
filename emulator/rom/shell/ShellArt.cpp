/*
 * Makes the shell's font and draws its two pictures from plain rectangles. Sizes are scaled first
 * and positions are then derived from the scaled values, so the pieces keep their places relative
 * to each other as the resolution changes. The order of the fills matters, because later ones
 * cover earlier ones.
 */
#include "emulator/rom/shell/ShellArt.h"

#include "emulator/rom/shell/ShellLayout.h"

#include "platform/gfx/Brush.h"

namespace kv::rom::art {

namespace {
    // An odd leftover pixel goes to the right or bottom: 18 within 25 leaves 3 before and 4 after.
    gfx::Rect centred(const gfx::Rect& area, int width, int height)
    {
        const int left = area.left + (area.width() - width) / 2;
        const int top = area.top + (area.height() - height) / 2;
        return { left, top, left + width, top + height };
    }
} // namespace

gfx::Font shellFont(int logicalHeight, bool bold, int dpi)
{
    // Windows takes a negative height as the character height rather than the cell height; 700 and
    // 400 are its bold and normal weights.
    return gfx::Font::create({ u"Tahoma", -scaled(logicalHeight, dpi), bold ? 700 : 400 });
}

void drawStartIcon(gfx::DeviceContext& context, const gfx::Rect& area, int dpi, gfx::ColorRef background)
{
    const int side = scaled(18, dpi);
    const gfx::Rect tile = centred(area, side, side);
    context.fillRect(tile, gfx::Brush::solid(accent));
    // Corners cut by one step, so the tile reads as rounded at every resolution.
    const int corner = scaled(2, dpi);
    // The cuts are painted over the finished tile, so this colour must match what lies around it.
    const auto around = gfx::Brush::solid(background);
    for (const gfx::Rect& cut : { gfx::Rect { tile.left, tile.top, tile.left + corner, tile.top + corner },
             gfx::Rect { tile.right - corner, tile.top, tile.right, tile.top + corner },
             gfx::Rect { tile.left, tile.bottom - corner, tile.left + corner, tile.bottom },
             gfx::Rect { tile.right - corner, tile.bottom - corner, tile.right, tile.bottom } })
        context.fillRect(cut, around);
    // The sun: a white disc made of a cross of two bars, with rays on the four sides.
    const auto white = gfx::Brush::solid(barTextColor);
    const int disc = scaled(8, dpi);
    const int step = scaled(2, dpi);
    // At 96 dpi the tile is 18 wide and the core runs from 5 to 13. One bar is narrowed by 2 at
    // each side and the other by 2 at top and bottom, which leaves the core's corners orange.
    const gfx::Rect core = centred(tile, disc, disc);
    context.fillRect({ core.left + step, core.top, core.right - step, core.bottom }, white);
    context.fillRect({ core.left, core.top + step, core.right, core.bottom - step }, white);
    const int ray = scaled(2, dpi);
    const int gap = scaled(2, dpi);
    const int middleX = tile.left + tile.width() / 2;
    const int middleY = tile.top + tile.height() / 2;
    // Half a gap stays free at both ends: at 96 dpi this ray runs from 1 to 4 below the tile's
    // top. Its right edge is the left edge plus ray, which keeps the full width when ray is odd.
    context.fillRect(
        { middleX - ray / 2, tile.top + gap / 2, middleX - ray / 2 + ray, core.top - gap / 2 }, white);
    context.fillRect(
        { middleX - ray / 2, core.bottom + gap / 2, middleX - ray / 2 + ray, tile.bottom - gap / 2 }, white);
    context.fillRect(
        { tile.left + gap / 2, middleY - ray / 2, core.left - gap / 2, middleY - ray / 2 + ray }, white);
    context.fillRect(
        { core.right + gap / 2, middleY - ray / 2, tile.right - gap / 2, middleY - ray / 2 + ray }, white);
}

void drawKeyboardGlyph(gfx::DeviceContext& context, const gfx::Rect& area, bool panelUp, int dpi)
{
    const gfx::Rect body = centred(area, scaled(22, dpi), scaled(14, dpi));
    const auto white = gfx::Brush::solid(barTextColor);
    const auto dark = gfx::Brush::solid(barColor);
    context.fillRect(body, panelUp ? white : dark);
    context.frameRect(body, white);
    // Three rows of keys; the last is the space bar.
    const int key = scaled(2, dpi);
    const int pitch = scaled(4, dpi);
    // The keys take the colour opposite to the body's fill, so they show in both states.
    const auto& keyBrush = panelUp ? dark : white;
    // At 96 dpi the body is 22 wide and x takes 3, 7, 11 and 15 from its left edge; a key at 19
    // would end at 21, past the limit of 20.
    for (int row = 0; row < 2; ++row)
        for (int x = body.left + pitch / 2 + 1; x + key <= body.right - pitch / 2; x += pitch)
            context.fillRect(
                { x, body.top + pitch / 2 + row * pitch, x + key, body.top + pitch / 2 + row * pitch + key },
                keyBrush);
    const int spaceTop = body.top + pitch / 2 + 2 * pitch;
    context.fillRect({ body.left + pitch + 1, spaceTop, body.right - pitch - 1, spaceTop + key }, keyBrush);
}

} // namespace kv::rom::art
