#pragma once

// Dialog units, the measure of templates: a quarter of the dialog font's average character width
// across and an eighth of its height down. The one place that turns them into pixels.

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/DialogTemplate.h"

namespace kv::ui {

class DialogUnits {
public:
    DialogUnits() = default;
    DialogUnits(int baseX, int baseY)
        : baseX_(baseX)
        , baseY_(baseY)
    {
    }
    // The base units of a template font at the screen's vertical resolution (dots per inch).
    static DialogUnits forFont(const gfx::Font& font);
    // The font a template names, at that resolution; the system's when the template names none.
    static gfx::Font fontOf(const DialogFont& font, int dpiY);

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    gfx::Rect toPixels(const DialogRect& rect) const;

private:
    int baseX_ = 4;
    int baseY_ = 8;
};

} // namespace kv::ui
