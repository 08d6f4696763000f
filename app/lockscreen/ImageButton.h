#pragma once

// A push button whose face is a skin image: a normal image, one while the stylus holds it down and
// optionally one for the disabled state, with an optional caption centred over it. Dialogs bind
// it to an owner-drawn button of their template and configure it when they open.
//
//   ImageButton ok;
//   bindControl(1, ok);
//   ok.SetImages(skin::image::keypadOk, skin::image::keypadOkPressed, 0, skin::keyColor);

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"

#include <string>

namespace kv {

class ImageButton : public ui::Button {
public:
    ImageButton();

    void SetImages(int normalImage, int pressedImage, int disabledImage, gfx::ColorRef keyColour);
    void SetCaption(const std::u16string& caption);
    void SetTextColors(gfx::ColorRef textColour, gfx::ColorRef disabledTextColour);
    // Draws the caption with the caller's font (a shared handle: the caller keeps it too).
    void UseFont(const gfx::Font& font);
    // A new font of its own of this height in pixels, replacing its own (not a borrowed one).
    void SetFontHeight(int height);

    bool stylusHolds() const { return pressed_; }
    const std::u16string& caption() const { return caption_; }
    // The skin image its face shows in this owner-draw item state.
    int faceImage(std::uint32_t itemState) const;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusUp(int x, int y) override;

private:
    void drawFace(gfx::DeviceContext& context, std::uint32_t itemState, const gfx::Rect& area);

    gfx::ColorRef keyColour_ = 0x00FFFFFF;
    bool pressed_ = false;
    std::u16string caption_;
    gfx::Font captionFont_;
    int fontHeight_ = 20;
    std::u16string fontFace_ = u"Comic Sans MS";
    int normalImage_ = 0;
    int pressedImage_ = 0;
    int disabledImage_ = 0;
    gfx::ColorRef textColour_ = 0x00FFFFFF;
    gfx::ColorRef disabledTextColour_ = 0x00C0C0C0;
};

} // namespace kv
