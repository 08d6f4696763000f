#pragma once

// The about box: the program's name and logo over the plain dialog background, opened from the
// password screen and closed with OK. Full screen, on top of the screen that opened it.
//
//   AboutBox about;
//   about.exec(passwordScreen.id());

#include "app/lockscreen/SkinnedDialog.h"

namespace kv {

inline constexpr std::u16string_view aboutTitle = u"About Korvalo v5.0";

class AboutBox : public SkinnedDialog {
public:
    AboutBox();

protected:
    bool onInitDialog() override;
    void onActivate(std::uint32_t state, ui::WindowId other) override;
    void onSize(int width, int height) override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;

private:
    // The controls' places for the screen as it is.
    void layOut();
};

} // namespace kv
