/*
 * Draws fills, lines, text and pixel copies into a 32-bit surface on behalf of a context that is
 * either tied to a given surface or owns a selected bitmap. Callers pass coordinates relative to
 * the context's origin; the drawing methods add the origin, cut the result to the clip, write the
 * pixels and report the changed device area to the damage sink. The block copies meet in copyFrom,
 * and the rectangle fills meet in fillWithBrush. A context without state is legal: its methods
 * return an empty or failure value instead of drawing.
 */
#include "platform/gfx/DeviceContext.h"

#include "platform/gfx/FontEngine.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace kv::gfx {

// The clip is in device coordinates and is kept inside the target's bounds wherever it is set,
// which is why the drawing loops write rows without a further bounds check. The origin is added to
// caller coordinates to get device ones; the pen position stays in caller coordinates.
struct DeviceContext::State {
    LiveCount<ObjectKind::Context> live;
    DeviceCaps caps;
    bool memory = false;
    Surface target;
    Point origin;
    Rect clip;
    DamageSink damage;
    Bitmap bitmap; // the selected bitmap of a memory context, or the owner of a surface context's pixels
    Font font;
    Brush brush;
    Pen pen;
    ColorRef textColor = rgb(0, 0, 0);
    ColorRef backgroundColor = rgb(0xFF, 0xFF, 0xFF);
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    Point position;

    // Bitmap, target, origin and clip change together, because a clip left over from a larger
    // bitmap would let drawing run past the new one. A clip narrowed earlier is lost here.
    void retarget(const Bitmap& selected)
    {
        bitmap = selected;
        target = selected.surface();
        origin = Point {};
        clip = target.bounds();
    }
};

namespace {

    // What every new context starts with: the handheld's stock objects. The stock font is 8 points
    // at the screen's resolution, so text in rectangles scaled from logical units keeps its room.
    Font defaultFont(const DeviceCaps& caps)
    {
        constexpr int points = 8;
        // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi, 8 * 96 + 36 = 804, and
        // 804 / 72 gives 11.
        const int emPixels = (points * caps.dpiY + 36) / 72;
        return Font::create(FontDescription { u"System", -emPixels, 700, false, FontQuality::Default, 0 });
    }

    // Coordinates beyond this are refused or clamped, so no sum of two can overflow; every
    // surface is far smaller.
    constexpr int kCoordinateLimit = 1 << 28;

    // For calls that refuse far-off values outright; the rectangle calls use bounded and go on
    // with what is left.
    bool withinCoordinateLimit(int value)
    {
        return value >= -kCoordinateLimit && value <= kCoordinateLimit;
    }

    // Clamps each edge by itself, so a rectangle wholly beyond the limit collapses to an empty
    // one, and a width is at most 2^29, which still fits an int.
    Rect bounded(const Rect& r)
    {
        auto clamp = [](int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
        return Rect { clamp(r.left), clamp(r.top), clamp(r.right), clamp(r.bottom) };
    }

    // Maps destination offset i of `length` onto a source range of `sourceLength` by dropping or
    // repeating whole pixels.
    int scaledIndex(int i, int length, int sourceLength)
    {
        // The product is formed in 64 bits because two lengths near the limit would overflow an
        // int. Division rounds down: a length of 4 over a source of 2 gives 0, 0, 1, 1, and 2 over
        // 4 gives 0, 2. The length must not be zero; copyFrom returns early for empty targets.
        return static_cast<int>(static_cast<long long>(i) * sourceLength / length);
    }

    // Blends one glyph onto the target, using its coverage bytes as alpha. penX and baseline are
    // device coordinates, and the color is in pixel form, not a ColorRef.
    void drawGlyph(
        const Surface& target, const Rect& clip, const GlyphImage& glyph, int penX, int baseline, Pixel color)
    {
        const int left = penX + glyph.left;
        const int top = baseline - glyph.top;
        // Only the part inside the clip is visited, while left and top stay unclipped so that the
        // coverage lookups below still start from the glyph's own corner.
        const Rect area = Rect::fromSize(left, top, glyph.width, glyph.rows).intersect(clip);
        const unsigned cr = (color >> 16) & 0xFF;
        const unsigned cg = (color >> 8) & 0xFF;
        const unsigned cb = color & 0xFF;
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint8_t* coverage
                = glyph.coverage.data() + static_cast<std::ptrdiff_t>(y - top) * glyph.width;
            Pixel* row = target.row(y);
            for (int x = area.left; x < area.right; ++x) {
                const unsigned a = coverage[x - left];
                if (a == 0)
                    continue;
                // Full coverage needs no blending, so the inside of a stroke is written directly.
                if (a == 255) {
                    row[x] = color;
                    continue;
                }
                const Pixel d = row[x];
                // Adding 127 rounds to the nearest value instead of down. With a = 128, 255 over 0
                // gives (32640 + 127) / 255 = 128. The largest result is 255, so a channel cannot
                // spill into its neighbour.
                auto mix = [a](unsigned c, unsigned dc) { return (c * a + dc * (255 - a) + 127) / 255; };
                row[x]
                    = (mix(cr, (d >> 16) & 0xFF) << 16) | (mix(cg, (d >> 8) & 0xFF) << 8) | mix(cb, d & 0xFF);
            }
        }
    }

} // namespace

DeviceContext::DeviceContext(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

// These are defined here because unique_ptr needs the complete State to destroy it. A moved-from
// context has no state and acts as an empty one.
DeviceContext::DeviceContext(DeviceContext&&) noexcept = default;
DeviceContext& DeviceContext::operator=(DeviceContext&&) noexcept = default;
DeviceContext::~DeviceContext() = default;

// Makes a context for an area of an existing surface. The bitmap passed as keepAlive is held for
// the life of the state, but since the context is not a memory one, selectedBitmap does not hand
// it out and selectBitmap refuses to replace it.
DeviceContext DeviceContext::forSurface(
    const Surface& target, const DeviceCaps& caps, const Rect& area, DamageSink damage, Bitmap keepAlive)
{
    if (!target.valid())
        return DeviceContext {};
    auto state = std::make_unique<State>();
    state->caps = caps;
    state->target = target;
    const Rect client = bounded(area);
    // The origin comes from the area before clipping, so content keeps its place when the area
    // starts off the surface: with left = -10 the clip starts at 0, and the caller's x = 10 lands
    // in device column 0.
    state->origin = Point { client.left, client.top };
    state->clip = client.intersect(target.bounds());
    state->damage = std::move(damage);
    state->bitmap = std::move(keepAlive);
    state->font = defaultFont(caps);
    state->brush = Brush::solid(rgb(0xFF, 0xFF, 0xFF));
    state->pen = Pen::solid(rgb(0, 0, 0));
    return DeviceContext { std::move(state) };
}

// Makes a memory context with the caps of the reference, or of the current screen if the reference
// is null or empty, or default caps if there is no screen either.
DeviceContext DeviceContext::createCompatible(const DeviceContext* reference)
{
    DeviceCaps caps;
    if (reference && *reference)
        caps = reference->caps();
    else if (auto screen = Screen::current())
        caps = screen->caps();
    // A memory context has a bitmap from the start, so its target is usable at once. Until another
    // is selected, the clip lets just this one pixel be drawn.
    Bitmap placeholder = Bitmap::create(1, 1);
    if (!placeholder)
        return DeviceContext {};
    auto state = std::make_unique<State>();
    state->caps = caps;
    state->memory = true;
    state->retarget(placeholder);
    state->font = defaultFont(caps);
    state->brush = Brush::solid(rgb(0xFF, 0xFF, 0xFF));
    state->pen = Pen::solid(rgb(0, 0, 0));
    return DeviceContext { std::move(state) };
}

bool DeviceContext::isMemory() const
{
    return state_ && state_->memory;
}

const DeviceCaps& DeviceContext::caps() const
{
    // Static, so the returned reference stays valid for a context without state.
    static const DeviceCaps none {};
    return state_ ? state_->caps : none;
}

int DeviceContext::deviceCaps(DeviceCap which) const
{
    const DeviceCaps& c = caps();
    switch (which) {
    case DeviceCap::HorizontalResolution:
        return c.screenWidth;
    case DeviceCap::VerticalResolution:
        return c.screenHeight;
    case DeviceCap::BitsPerPixel:
        return c.bitsPerPixel;
    case DeviceCap::LogPixelsX:
        return c.dpiX;
    case DeviceCap::LogPixelsY:
        return c.dpiY;
    }
    return 0;
}

Point DeviceContext::origin() const
{
    return state_ ? state_->origin : Point {};
}
Rect DeviceContext::clip() const
{
    return state_ ? state_->clip : Rect {};
}
// The area is in caller coordinates. The clip can only shrink here; selecting a bitmap into a
// memory context sets it back to the full bounds.
void DeviceContext::intersectClipRect(const Rect& area)
{
    if (state_)
        state_->clip = state_->clip.intersect(area.offset(state_->origin.x, state_->origin.y));
}
Surface DeviceContext::surface() const
{
    return state_ ? state_->target : Surface {};
}

// Works on memory contexts only and returns the bitmap that was selected, so the caller can put it
// back later. A null bitmap is refused and leaves the context as it was; an empty result therefore
// means failure.
Bitmap DeviceContext::selectBitmap(Bitmap bitmap)
{
    if (!state_ || !state_->memory || !bitmap)
        return Bitmap {};
    // Taken before retarget, which overwrites the member.
    Bitmap previous = state_->bitmap;
    state_->retarget(bitmap);
    return previous;
}

Bitmap DeviceContext::selectedBitmap() const
{
    return state_ && state_->memory ? state_->bitmap : Bitmap {};
}

// A null font is refused, so the stock font or the last one selected stays in use. The returned
// old font lets the caller restore it.
Font DeviceContext::selectFont(Font font)
{
    if (!state_ || !font)
        return Font {};
    return std::exchange(state_->font, std::move(font));
}

// A hollow brush is not null and can be selected; fills then leave the pixels alone.
Brush DeviceContext::selectBrush(Brush brush)
{
    if (!state_ || !brush)
        return Brush {};
    return std::exchange(state_->brush, std::move(brush));
}

Pen DeviceContext::selectPen(Pen pen)
{
    if (!state_ || !pen)
        return Pen {};
    return std::exchange(state_->pen, std::move(pen));
}

Font DeviceContext::selectedFont() const
{
    return state_ ? state_->font : Font {};
}
Brush DeviceContext::selectedBrush() const
{
    return state_ ? state_->brush : Brush {};
}
Pen DeviceContext::selectedPen() const
{
    return state_ ? state_->pen : Pen {};
}

ColorRef DeviceContext::setTextColor(ColorRef color)
{
    // The top byte is dropped before storing, so the old colour returned by a later call is a
    // plain 24-bit value.
    return state_ ? std::exchange(state_->textColor, color & kPixelMask) : kInvalidColor;
}

ColorRef DeviceContext::setBackgroundColor(ColorRef color)
{
    return state_ ? std::exchange(state_->backgroundColor, color & kPixelMask) : kInvalidColor;
}

BackgroundMode DeviceContext::setBackgroundMode(BackgroundMode mode)
{
    // Without state the answer is Opaque, which is also a real mode, so the result alone does not
    // show a failure.
    return state_ ? std::exchange(state_->backgroundMode, mode) : BackgroundMode::Opaque;
}

ColorRef DeviceContext::textColor() const
{
    return state_ ? state_->textColor : kInvalidColor;
}
ColorRef DeviceContext::backgroundColor() const
{
    return state_ ? state_->backgroundColor : kInvalidColor;
}
BackgroundMode DeviceContext::backgroundMode() const
{
    return state_ ? state_->backgroundMode : BackgroundMode::Opaque;
}

// Takes device coordinates and needs state_, which callers check first. Empty areas are not
// reported, and a context made without a sink draws silently.
void DeviceContext::damage(const Rect& deviceArea) const
{
    if (state_->damage && !deviceArea.empty())
        state_->damage(deviceArea);
}

// The shared path of the block copies: check the arguments, clip, take a snapshot if needed, then
// copy whole rows or go pixel by pixel. A key colour takes the place of the raster operation:
// source pixels that match it are skipped and the others are copied. Having nothing to draw counts
// as success; negative sizes, far-off values or a missing source that is needed return false.
bool DeviceContext::copyFrom(const Surface& source, Point sourceOrigin, int targetX, int targetY,
    int targetWidth, int targetHeight, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
    std::uint32_t rasterOp, const ColorRef* keyColor)
{
    // Must come before the rectangle is built, since that adds positions to sizes.
    for (int value :
        { targetX, targetY, targetWidth, targetHeight, sourceX, sourceY, sourceWidth, sourceHeight })
        if (!withinCoordinateLimit(value))
            return false;
    const Rect target = Rect::fromSize(targetX, targetY, targetWidth, targetHeight);
    if (!state_ || target.width() < 0 || target.height() < 0 || sourceWidth < 0 || sourceHeight < 0)
        return false;
    const std::uint8_t index = ropIndex(rasterOp);
    // A key colour has to be compared with source pixels, so it needs the source whatever the
    // operation says. Pattern-only operations pass here with an empty surface.
    const bool usesSource = keyColor != nullptr || ropUsesSource(index);
    if (usesSource && !source.valid())
        return false;
    if (target.empty() || (usesSource && (sourceWidth == 0 || sourceHeight == 0)))
        return true;

    const Rect device = target.offset(state_->origin.x, state_->origin.y);
    // device stays unclipped because source positions are measured from its corner; measuring from
    // drawn would shift the picture whenever the left or top is cut off.
    const Rect drawn = device.intersect(state_->clip);
    if (drawn.empty())
        return true;

    // Reading and writing the same pixels: read from a snapshot so rows are not overwritten
    // before they are copied.
    Bitmap snapshot;
    Surface from = source;
    if (usesSource && source.pixels() == state_->target.pixels()) {
        // The whole source is copied, not just the part in use, so source coordinates mean the
        // same in the snapshot.
        snapshot = Bitmap::copyOf(source, source.bounds());
        if (!snapshot)
            return false;
        from = snapshot.surface();
    }

    const Surface to = state_->target;
    // Source coordinates are relative to the source context's origin; for a bitmap that origin is
    // zero.
    const int sx0 = sourceX + sourceOrigin.x;
    const int sy0 = sourceY + sourceOrigin.y;
    const bool unscaled = sourceWidth == target.width() && sourceHeight == target.height();

    if (index == ropIndex(rop::SourceCopy) && !keyColor && unscaled) {
        // The common case: whole rows, clipped to both surfaces.
        Rect rows = drawn.intersect(from.bounds().offset(device.left - sx0, device.top - sy0));
        // The source bounds were moved into device space above: with device.left = 10 and sx0 = 3,
        // a source 20 wide covers device columns 7 to 26, and column 10 reads source column 3.
        // Target pixels with no source behind them keep their value.
        for (int y = rows.top; y < rows.bottom; ++y)
            std::memcpy(to.row(y) + rows.left,
                from.row(y - device.top + sy0) + (rows.left - device.left + sx0),
                static_cast<std::size_t>(rows.width()) * sizeof(Pixel));
        damage(rows);
        return true;
    }

    // Source columns are worked out once per call; -1 marks a column outside the source.
    std::vector<int> columns;
    if (usesSource) {
        columns.resize(static_cast<std::size_t>(drawn.width()));
        for (int x = drawn.left; x < drawn.right; ++x) {
            // For a target 4 wide, a source width of 2 and sx0 = 5, the columns are 5, 5, 6, 6.
            // The offset is taken from device.left, so a clipped copy picks the same columns as a
            // full one.
            const int sx = sx0 + scaledIndex(x - device.left, target.width(), sourceWidth);
            columns[static_cast<std::size_t>(x - drawn.left)] = sx >= 0 && sx < from.width() ? sx : -1;
        }
    }
    // The key arrives as 0x00BBGGRR and is turned into pixel order once, to be compared directly
    // with source words.
    const Pixel key = keyColor ? toPixel(*keyColor) : 0;
    const bool plainCopy = !keyColor && index == ropIndex(rop::SourceCopy);
    const Brush& brush = state_->brush;
    // Brush lookups are skipped when the operation does not depend on the pattern.
    const bool usesPattern = !keyColor && ropUsesPattern(index);
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        const int sy = sy0 + scaledIndex(y - device.top, target.height(), sourceHeight);
        // Rows outside the source leave the target as it is, like the columns marked -1.
        if (usesSource && (sy < 0 || sy >= from.height()))
            continue;
        Pixel* row = to.row(y) + drawn.left;
        const Pixel* sourceRow = usesSource ? from.row(sy) : nullptr;
        for (int i = 0; i < drawn.width(); ++i) {
            Pixel s = 0;
            if (usesSource) {
                const int sx = columns[static_cast<std::size_t>(i)];
                if (sx < 0)
                    continue;
                // The top byte is cleared so that a value there cannot keep a pixel from matching
                // the key.
                s = sourceRow[sx] & kPixelMask;
                if (keyColor) {
                    if (s != key)
                        row[i] = s;
                    continue;
                }
                if (plainCopy) {
                    row[i] = s;
                    continue;
                }
            }
            // The pattern is anchored at the context's origin, not at the rectangle, so
            // neighbouring fills join without a seam.
            const Pixel p
                = usesPattern ? brush.pixelAt(drawn.left + i - state_->origin.x, y - state_->origin.y) : 0;
            row[i] = applyRop(index, row[i], s, p);
        }
    }
    damage(drawn);
    return true;
}

// Passes the same size for source and target, so nothing is scaled. The source context's own
// origin is applied to sourceX and sourceY; its clip is not consulted.
bool DeviceContext::bitBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX,
    int sourceY, std::uint32_t rasterOp)
{
    return copyFrom(source.surface(), source.origin(), x, y, width, height, sourceX, sourceY, width, height,
        rasterOp, nullptr);
}

bool DeviceContext::bitBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX,
    int sourceY, std::uint32_t rasterOp)
{
    return copyFrom(
        source.surface(), Point {}, x, y, width, height, sourceX, sourceY, width, height, rasterOp, nullptr);
}

// Source and target sizes are separate here; where they differ, copyFrom repeats or drops whole
// pixels without smoothing.
bool DeviceContext::stretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX,
    int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rasterOp)
{
    return copyFrom(source.surface(), source.origin(), x, y, width, height, sourceX, sourceY, sourceWidth,
        sourceHeight, rasterOp, nullptr);
}

bool DeviceContext::stretchBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX,
    int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rasterOp)
{
    return copyFrom(source.surface(), Point {}, x, y, width, height, sourceX, sourceY, sourceWidth,
        sourceHeight, rasterOp, nullptr);
}

bool DeviceContext::transparentBlt(int x, int y, int width, int height, const DeviceContext& source,
    int sourceX, int sourceY, int sourceWidth, int sourceHeight, ColorRef keyColor)
{
    // The masked key lives in this frame, and copyFrom uses the pointer only during the call.
    // SourceCopy is passed along, but the key decides what is written.
    const ColorRef key = keyColor & kPixelMask;
    return copyFrom(source.surface(), source.origin(), x, y, width, height, sourceX, sourceY, sourceWidth,
        sourceHeight, rop::SourceCopy, &key);
}

bool DeviceContext::transparentBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX,
    int sourceY, int sourceWidth, int sourceHeight, ColorRef keyColor)
{
    const ColorRef key = keyColor & kPixelMask;
    return copyFrom(source.surface(), Point {}, x, y, width, height, sourceX, sourceY, sourceWidth,
        sourceHeight, rop::SourceCopy, &key);
}

// Combines the selected brush with the target only. Operations that read a source are refused; the
// source size repeats the target size, so the row mapping stays one to one.
bool DeviceContext::patBlt(int x, int y, int width, int height, std::uint32_t rasterOp)
{
    if (ropUsesSource(ropIndex(rasterOp)))
        return false;
    return copyFrom(Surface {}, Point {}, x, y, width, height, 0, 0, width, height, rasterOp, nullptr);
}

// Expects device coordinates and a context with state. Null and hollow brushes return before
// anything is painted or reported.
void DeviceContext::fillWithBrush(const Rect& deviceArea, const Brush& brush)
{
    const Rect drawn = deviceArea.intersect(state_->clip);
    if (drawn.empty() || !brush || brush.isHollow())
        return;
    if (!brush.isPattern()) {
        // One colour needs no lookup for each pixel, so the surface fills the area in one call.
        state_->target.fill(drawn, toPixel(brush.color()));
    } else {
        for (int y = drawn.top; y < drawn.bottom; ++y) {
            Pixel* row = state_->target.row(y);
            for (int x = drawn.left; x < drawn.right; ++x)
                row[x] = brush.pixelAt(x - state_->origin.x, y - state_->origin.y);
        }
    }
    damage(drawn);
}

// A null brush is a failure, but a hollow one succeeds without painting. The area is clamped
// before the origin is added, so the sum stays in range.
bool DeviceContext::fillRect(const Rect& area, const Brush& brush)
{
    if (!state_ || !brush)
        return false;
    fillWithBrush(bounded(area).offset(state_->origin.x, state_->origin.y), brush);
    return true;
}

// Paints a border one pixel thick just inside the area, as four strips. Right and bottom edges are
// exclusive: for 0, 0, 10, 5 the lower strip is row 4 and the right strip is column 9. Corners are
// painted twice with the same pixel, and the strips are reported separately.
bool DeviceContext::frameRect(const Rect& area, const Brush& brush)
{
    if (!state_ || !brush)
        return false;
    if (area.empty())
        return true;
    const Rect r = bounded(area).offset(state_->origin.x, state_->origin.y);
    fillWithBrush(Rect { r.left, r.top, r.right, r.top + 1 }, brush);
    fillWithBrush(Rect { r.left, r.bottom - 1, r.right, r.bottom }, brush);
    fillWithBrush(Rect { r.left, r.top, r.left + 1, r.bottom }, brush);
    fillWithBrush(Rect { r.right - 1, r.top, r.right, r.bottom }, brush);
    return true;
}

// Fills with the selected brush and outlines with the selected pen's colour, one pixel thick. With
// a null pen the fill takes the whole area; otherwise it leaves out the border, so a 2 by 2
// rectangle is all outline.
bool DeviceContext::rectangle(const Rect& area)
{
    if (!state_)
        return false;
    if (area.empty())
        return true;
    const Rect r = bounded(area).offset(state_->origin.x, state_->origin.y);
    if (state_->pen.isNull()) {
        fillWithBrush(r, state_->brush);
        return true;
    }
    fillWithBrush(Rect { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 }, state_->brush);
    // Gets area rather than r, because frameRect adds the origin itself.
    frameRect(area, Brush::solid(state_->pen.color()));
    return true;
}

// Only stores the position, in caller coordinates, and returns the old one; lineTo does the range
// check.
Point DeviceContext::moveTo(Point to)
{
    if (!state_)
        return Point {};
    return std::exchange(state_->position, to);
}

// Draws from the current position up to, but not including, the end point: from (0, 0) to (3, 0)
// it sets columns 0, 1 and 2, so joined lines do not draw the shared point twice.
bool DeviceContext::lineTo(Point to)
{
    if (!state_)
        return false;
    // The position moves before the checks, so it ends at the new point even if the line is
    // refused or the pen is null.
    const Point from = std::exchange(state_->position, to);
    // Far-off end points would make the walk below take seconds; no screen needs them.
    constexpr int kLineLimit = 1 << 16;
    for (int v : { from.x, from.y, to.x, to.y })
        if (v < -kLineLimit || v > kLineLimit)
            return false;
    if (state_->pen.isNull())
        return true;
    const Pixel color = toPixel(state_->pen.color());
    int x = from.x + state_->origin.x;
    int y = from.y + state_->origin.y;
    const int endX = to.x + state_->origin.x;
    const int endY = to.y + state_->origin.y;
    const int dx = std::abs(endX - x);
    const int dy = -std::abs(endY - y);
    const int stepX = x < endX ? 1 : -1;
    const int stepY = y < endY ? 1 : -1;
    // Bresenham's method, with dy held negative so that one error term serves all directions. From
    // (0, 0) to (4, 2), dx = 4, dy = -2 and error starts at 2; the pixels set are (0, 0), (1, 1),
    // (2, 1) and (3, 2).
    int error = dx + dy;
    Rect touched;
    while (x != endX || y != endY) {
        // The clip is tested for each pixel instead of shortening the line, so the slope is
        // unaffected by clipping.
        if (state_->clip.contains(Point { x, y })) {
            state_->target.set(x, y, color);
            touched = touched.unite(Rect::fromSize(x, y, 1, 1));
        }
        // Fixed before either step, because both tests must see the same error value; a diagonal
        // move takes both.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
    damage(touched);
    return true;
}

// Returns false when the point is outside the clip, so false can simply mean that nothing was
// visible to set.
bool DeviceContext::setPixel(int x, int y, ColorRef color)
{
    if (!state_)
        return false;
    if (!withinCoordinateLimit(x) || !withinCoordinateLimit(y))
        return false;
    const Point p { x + state_->origin.x, y + state_->origin.y };
    if (!state_->clip.contains(p))
        return false;
    state_->target.set(p.x, p.y, toPixel(color));
    damage(Rect::fromSize(p.x, p.y, 1, 1));
    return true;
}

ColorRef DeviceContext::getPixel(int x, int y) const
{
    if (!state_)
        return kInvalidColor;
    if (!withinCoordinateLimit(x) || !withinCoordinateLimit(y))
        return kInvalidColor;
    const Point p { x + state_->origin.x, y + state_->origin.y };
    // Reading is limited by the surface, not by the clip, so pixels that cannot be drawn on may
    // still be read.
    if (!state_->target.bounds().contains(p))
        return kInvalidColor;
    return toColorRef(state_->target.at(p.x, p.y));
}

TextMetrics DeviceContext::textMetrics()
{
    if (!state_)
        return TextMetrics {};
    auto& engine = FontEngine::instance();
    const auto font = engine.resolve(state_->font.description());
    if (!font)
        return TextMetrics {};
    const LineMetrics m = engine.metrics(*font);
    return TextMetrics { m.ascent, m.descent, m.height() };
}

// Adds up the advances as one line, without breaking at newlines or wrapping. Empty text has width
// 0 but still the height of one line.
Size DeviceContext::measureText(std::u16string_view content)
{
    if (!state_)
        return Size {};
    auto& engine = FontEngine::instance();
    const auto font = engine.resolve(state_->font.description());
    if (!font)
        return Size {};
    int width = 0;
    for (char32_t c : decodeUtf16(content))
        width += engine.glyph(*font, c).advance;
    return Size { width, engine.metrics(*font).height() };
}

// Lays the text out in lines, then either measures or draws it. With CalculateRect only the area
// is changed and nothing is painted. The result is the text height, or 0 if there is no state or
// no font.
int DeviceContext::drawText(std::u16string_view content, Rect& area, unsigned format)
{
    if (!state_)
        return 0;
    // The clamped area is written back to the caller, also when the text is drawn.
    area = bounded(area);
    auto& engine = FontEngine::instance();
    const auto font = engine.resolve(state_->font.description());
    if (!font)
        return 0;
    const LineMetrics metrics = engine.metrics(*font);
    const int lineHeight = metrics.height();
    // Line breaks count as zero wide, matching the drawing loop, which skips them; otherwise
    // centred and right-aligned lines would be off.
    const auto lines = layoutText(content, format, area.width(),
        [&](char32_t c) { return c == U'\n' || c == U'\r' ? 0 : engine.glyph(*font, c).advance; });
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    if (format & text::CalculateRect) {
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, line.width);
        // Wrapped text keeps the given width unless a line does not fit: in a width of 100, a
        // widest line of 80 changes nothing, and one of 120 moves right to left + 120. Without
        // wrapping, the width follows the text both ways.
        if ((format & text::SingleLine) || !(format & text::WordBreak) || widest > area.width())
            area.right = area.left + widest;
        area.bottom = area.top + textHeight;
        return textHeight;
    }

    int top = area.top;
    int result = textHeight;
    if (format & text::SingleLine) {
        if (format & text::VerticalCenter)
            top = area.top + (area.height() - lineHeight) / 2;
        else if (format & text::Bottom)
            top = area.bottom - lineHeight;
    }
    // The result then runs from the area's top to the bottom of the text: in that example, 4 + 12
    // = 16.
    if (format & (text::VerticalCenter | text::Bottom))
        result = top - area.top + textHeight;

    const Point origin = state_->origin;
    Rect clip = state_->clip;
    // NoClip lifts only the limit of the text area; the context's own clip still holds.
    if (!(format & text::NoClip))
        clip = clip.intersect(area.offset(origin.x, origin.y));
    const Pixel color = toPixel(state_->textColor);
    Rect touched;
    for (const auto& line : lines) {
        int x = area.left;
        if (format & text::Center)
            x = area.left + (area.width() - line.width) / 2;
        else if (format & text::Right)
            x = area.right - line.width;
        const int deviceX = x + origin.x;
        const int deviceTop = top + origin.y;
        const Rect box = Rect::fromSize(deviceX, deviceTop, line.width, lineHeight).intersect(clip);
        // The background is painted before the glyphs, which would be covered otherwise, and only
        // as wide as the line, not the whole area.
        if (state_->backgroundMode == BackgroundMode::Opaque)
            state_->target.fill(box, toPixel(state_->backgroundColor));
        touched = touched.unite(box);
        const int baseline = deviceTop + metrics.ascent;
        int pen = deviceX;
        for (const auto& c : line.chars) {
            if (c.character == U'\n' || c.character == U'\r')
                continue;
            const GlyphImage& glyph = engine.glyph(*font, c.character);
            drawGlyph(state_->target, clip, glyph, pen, baseline, color);
            if (c.underlined)
                state_->target.fill(
                    Rect { pen, baseline + 1, pen + glyph.advance, baseline + 2 }.intersect(clip), color);
            // A glyph can reach outside its line box, so its own rectangle is added to the area
            // reported.
            touched = touched.unite(
                Rect::fromSize(pen + glyph.left, baseline - glyph.top, glyph.width, glyph.rows)
                    .intersect(clip));
            pen += glyph.advance;
        }
        top += lineHeight;
    }
    // Reported once for the whole text, as one rectangle around what was touched.
    damage(touched);
    return result;
}

} // namespace kv::gfx
