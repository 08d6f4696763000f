#pragma once

// What the two unlock screens, the password screen and the numeric keypad, have in common: full
// screen kept through activation, turns and message boxes; one background picture of the screen's
// size, drawn from a skin image with its decorations, that the controls show behind them; static
// texts in the skin's text colour; a new layout whenever the screen turns.

#include "app/lockscreen/Layout.h"
#include "app/lockscreen/SkinnedDialog.h"
#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

class UnlockScreen : public SkinnedDialog {
public:
    using SkinnedDialog::SkinnedDialog;

protected:
    // Lays the screen out again for the orientation it has turned to.
    virtual void turn() = 0;

    // The background: the skin image stretched over the dialog with the decorations over it, then
    // cut into the backgrounds of these controls.
    void drawBackground(
        int imageNumber, const LayoutPair& decorations, std::span<const std::uint32_t> controlsOverIt);
    // A message box (caption "Password"), with full screen re-applied before and after it, which
    // would otherwise uncover the bars.
    void fullScreenMessage(std::u16string_view text);
    // The one-shot after opening: in front, covering the screen.
    void comeToFront(std::uint32_t timerId);

    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onActivate(std::uint32_t state, ui::WindowId other) override;
    void onSize(int width, int height) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;
    void onControlColor(std::uint32_t message, ui::ColorRequest& request) override;

private:
    gfx::Bitmap background_;
};

} // namespace kv
