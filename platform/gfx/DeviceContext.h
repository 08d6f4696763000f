#pragma once

// A drawing context with the handheld's semantics. A memory context draws into the bitmap
// selected into it; a surface context draws into pixels it does not own (the screen, later a
// window's shared surface) and reports what it changed. Coordinates are logical: (0, 0) is the
// context's origin on its target, and everything drawn is clipped to the context's clip rectangle.
// Drawing calls return false for a null context or invalid arguments and never throw.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/LiveObjects.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/RasterOp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kv::gfx {

struct DeviceCaps {
    int dpiX = 96;
    int dpiY = 96;
    int screenWidth = 240;
    int screenHeight = 320;
    int bitsPerPixel = 32;
};

// The capability indexes the suite asks for, with the handheld's values.
enum class DeviceCap : int {
    HorizontalResolution = 8,
    VerticalResolution = 10,
    BitsPerPixel = 12,
    LogPixelsX = 88,
    LogPixelsY = 90
};

enum class BackgroundMode : int { Transparent = 1, Opaque = 2 };

// Text format flags with the handheld's values.
namespace text {
    inline constexpr unsigned Top = 0x0000;
    inline constexpr unsigned Left = 0x0000;
    inline constexpr unsigned Center = 0x0001;
    inline constexpr unsigned Right = 0x0002;
    inline constexpr unsigned VerticalCenter = 0x0004;
    inline constexpr unsigned Bottom = 0x0008;
    inline constexpr unsigned WordBreak = 0x0010;
    inline constexpr unsigned SingleLine = 0x0020;
    inline constexpr unsigned NoClip = 0x0100;
    inline constexpr unsigned CalculateRect = 0x0400;
    inline constexpr unsigned NoPrefix = 0x0800;
} // namespace text

struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
};

// Told the device rectangle of every change a surface context makes.
using DamageSink = std::function<void(const Rect&)>;

class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(DeviceContext&&) noexcept;
    DeviceContext& operator=(DeviceContext&&) noexcept;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    ~DeviceContext();

    // A context on pixels owned elsewhere; logical (0, 0) is the top-left of `area`, which
    // is also the clip. `keepAlive` holds the pixels' owner when it is a bitmap.
    static DeviceContext forSurface(const Surface& target, const DeviceCaps& caps, const Rect& area,
        DamageSink damage = {}, Bitmap keepAlive = {});
    // A memory context with the capabilities of `reference` (or of the current screen when it
    // is null) and a 1 × 1 bitmap selected until another is.
    static DeviceContext createCompatible(const DeviceContext* reference);

    explicit operator bool() const { return state_ != nullptr; }
    bool isMemory() const;
    int deviceCaps(DeviceCap which) const;
    const DeviceCaps& caps() const;
    // Where logical (0, 0) lies on the target and what may be drawn, in target pixels.
    Point origin() const;
    Rect clip() const;
    // Narrows the clip to a logical rectangle (a window's update region while it paints).
    void intersectClipRect(const Rect& area);
    Surface surface() const;

    // Memory contexts only: selects a bitmap and returns the one selected before; a surface
    // context or a null bitmap selects nothing and returns the null bitmap.
    Bitmap selectBitmap(Bitmap bitmap);
    Bitmap selectedBitmap() const;
    // Each returns the previous object; a null object selects nothing and returns null.
    Font selectFont(Font font);
    Brush selectBrush(Brush brush);
    Pen selectPen(Pen pen);
    Font selectedFont() const;
    Brush selectedBrush() const;
    Pen selectedPen() const;

    ColorRef setTextColor(ColorRef color);
    ColorRef setBackgroundColor(ColorRef color);
    BackgroundMode setBackgroundMode(BackgroundMode mode);
    ColorRef textColor() const;
    ColorRef backgroundColor() const;
    BackgroundMode backgroundMode() const;

    // Copies with the raster operation's index byte; the selected brush is the pattern.
    bool bitBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX, int sourceY,
        std::uint32_t rasterOp);
    bool bitBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY,
        std::uint32_t rasterOp);
    // Scales the source rectangle to the destination by repeating or dropping whole pixels.
    bool stretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX,
        int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rasterOp);
    bool stretchBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY,
        int sourceWidth, int sourceHeight, std::uint32_t rasterOp);
    // Like a source copy with scaling, leaving out source pixels exactly equal to the key colour.
    bool transparentBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX,
        int sourceY, int sourceWidth, int sourceHeight, ColorRef keyColor);
    bool transparentBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY,
        int sourceWidth, int sourceHeight, ColorRef keyColor);
    // Combines the selected brush with the destination.
    bool patBlt(int x, int y, int width, int height, std::uint32_t rasterOp);

    bool fillRect(const Rect& area, const Brush& brush);
    bool frameRect(const Rect& area, const Brush& brush);
    // Outline with the selected pen, inside filled with the selected brush.
    bool rectangle(const Rect& area);
    Point moveTo(Point to);
    // Draws from the current position up to, not including, the end point, which becomes current.
    bool lineTo(Point to);
    bool setPixel(int x, int y, ColorRef color);
    // The pixel's colour, or -1 (as an unsigned value) outside the target.
    ColorRef getPixel(int x, int y) const;

    // Draws text in the rectangle with the format flags and returns the text's height (with
    // VerticalCenter or Bottom: the offset of the text's bottom from the rectangle's top).
    // With CalculateRect nothing is drawn and the rectangle is fitted to the text.
    int drawText(std::u16string_view content, Rect& area, unsigned format);
    Size measureText(std::u16string_view content);
    TextMetrics textMetrics();

private:
    struct State;
    explicit DeviceContext(std::unique_ptr<State> state);

    bool copyFrom(const Surface& source, Point sourceOrigin, int targetX, int targetY, int targetWidth,
        int targetHeight, int sourceX, int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rasterOp,
        const ColorRef* keyColor);
    void fillWithBrush(const Rect& deviceArea, const Brush& brush);
    void damage(const Rect& deviceArea) const;

    std::unique_ptr<State> state_;
};

inline constexpr ColorRef kInvalidColor = 0xFFFFFFFF;

} // namespace kv::gfx
