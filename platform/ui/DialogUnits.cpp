/*
 * Turns dialog template measures into pixels. fontOf builds the font a template names, forFont
 * measures it into base units, and the toPixels methods scale by those. A default-made object has
 * bases 4 and 8, so one unit is then one pixel; forFont falls back to that when it cannot measure.
 */
#include "platform/ui/DialogUnits.h"

#include "platform/gfx/DeviceContext.h"

#include <cstdlib>

namespace kv::ui {

namespace {
    // value × numerator / denominator, rounded half away from zero, as the handheld's scaling does.
    int scaled(int value, int numerator, int denominator)
    {
        const long long product = static_cast<long long>(value) * numerator;
        // Rounding on the magnitude treats both signs alike: -3 × 6 / 4 becomes (18 + 2) / 4 = 5,
        // then -5.
        const long long magnitude = (std::llabs(product) + denominator / 2) / denominator;
        return static_cast<int>(product < 0 ? -magnitude : magnitude);
    }

    constexpr std::u16string_view alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
} // namespace

gfx::Font DialogUnits::fontOf(const DialogFont& font, int dpiY)
{
    const std::u16string face = font.face.empty() ? std::u16string(u"Tahoma") : std::u16string(font.face);
    const int points = font.pointSize > 0 ? font.pointSize : 8;
    // 8 points at 96 dpi give (768 + 36) / 72 = 11, passed negated.
    return gfx::Font::create({ face, -scaled(points, dpiY, 72), 400, false, gfx::FontQuality::Default, 0 });
}

DialogUnits DialogUnits::forFont(const gfx::Font& font)
{
    gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
    if (!context || !font)
        return {};
    context.selectFont(font);
    // There are 52 letters, so width / 26 is twice the average: 338 pixels give 13, and (13 + 1) /
    // 2 = 7.
    const gfx::Size size = context.measureText(alphabet);
    const int height = context.textMetrics().height;
    if (size.width <= 0 || height <= 0)
        return {};
    // The average width of the letters, rounded.
    return DialogUnits((size.width / 26 + 1) / 2, height);
}

int DialogUnits::toPixelsX(int units) const
{
    return scaled(units, baseX_, 4);
}

int DialogUnits::toPixelsY(int units) const
{
    return scaled(units, baseY_, 8);
}

gfx::Rect DialogUnits::toPixels(const DialogRect& rect) const
{
    return gfx::Rect::fromSize(
        toPixelsX(rect.x), toPixelsY(rect.y), toPixelsX(rect.width), toPixelsY(rect.height));
}

} // namespace kv::ui
