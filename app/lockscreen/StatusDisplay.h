#pragma once

// The information layer of the locked screen, drawn over the background on every paint: battery
// and free memory in the bottom corners, the time and date in large shadowed text, the counter
// icons (alerts, e-mail, SMS, missed calls) and the incoming-call block. While drawing it also
// wakes the display when a counter rises and hands the counts to the notification sounds.
//
//   StatusDisplay status(lockDialog);
//   status.createFonts();          // while the locked screen initialises
//   status.Draw(context);          // from every paint, after the background

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"

#include <array>
#include <string_view>

namespace kv {

class LockDialog;
class Settings;
struct StatusLayout;

class StatusDisplay {
public:
    explicit StatusDisplay(LockDialog& screen)
        : screen_(screen)
    {
    }

    // The time and date fonts, sized for the screen's dots per inch.
    void createFonts();
    void Draw(gfx::DeviceContext& surface);

private:
    // Alerts, e-mail, SMS, missed calls: the icons left to right.
    using CountersShown = std::array<bool, 4>;

    struct Colours {
        gfx::ColorRef text = 0;
        gfx::ColorRef shadow = 0;
    };

    void drawCorners(gfx::DeviceContext& surface, Settings& settings, gfx::ColorRef textColour);
    void drawCounters(gfx::DeviceContext& surface, Settings& settings, const CountersShown& shown,
        const StatusLayout& layout, gfx::ColorRef textColour);
    void drawCallBlock(gfx::DeviceContext& surface, gfx::ColorRef textColour);
    static void DrawShadowedText(gfx::DeviceContext& surface, const gfx::Rect& logical,
        std::u16string_view text, const Colours& colours);
    static void DrawCounterIcon(gfx::DeviceContext& surface, int image, int x, int y,
        std::u16string_view text, gfx::ColorRef textColour);

    LockDialog& screen_;
    gfx::Font timeFont_;
    gfx::Font dateFont_;
};

} // namespace kv
