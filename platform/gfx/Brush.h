#pragma once

// Brushes: a solid colour, a pattern tiled from a bitmap, or the null brush that paints nothing.
// A pattern brush keeps its own copy of the pixels, so the bitmap it was made from can be
// deleted at once, as the handheld allows.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/LiveObjects.h"

#include <memory>

namespace kv::gfx {

class Brush {
public:
    Brush() = default;

    static Brush solid(ColorRef color);
    // Null when the bitmap is null.
    static Brush pattern(const Bitmap& bitmap);
    // The stock brush that leaves the destination alone when filling shapes.
    static Brush hollow();

    explicit operator bool() const { return data_ != nullptr; }
    bool isHollow() const { return data_ && data_->hollow; }
    bool isPattern() const { return data_ && static_cast<bool>(data_->pattern); }
    ColorRef color() const { return data_ ? data_->color : 0; }

    // The brush's pixel at a position measured from the brush origin (patterns repeat).
    Pixel pixelAt(int x, int y) const;

    friend bool operator==(const Brush& a, const Brush& b) { return a.data_ == b.data_; }

private:
    struct Data {
        LiveCount<ObjectKind::Brush> live;
        ColorRef color = 0;
        bool hollow = false;
        Bitmap pattern;
    };

    explicit Brush(std::shared_ptr<const Data> data)
        : data_(std::move(data))
    {
    }

    std::shared_ptr<const Data> data_;
};

// The system colours the suite draws with, with the handheld's indexes.
enum class SystemColor {
    ScrollBar = 0,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    GrayText = 17,
    ButtonText = 18,
    ButtonHighlight = 20,
    DarkShadow3d = 21,
    Light3d = 22,
    StaticBackground = 25,
    StaticText = 26,
};

// Black for an index the device does not know.
ColorRef systemColor(SystemColor which);
Brush systemColorBrush(SystemColor which);

} // namespace kv::gfx
