/*
 * Runs the digit pad as one dialog: the keys collect characters in typed_, and OK checks them
 * against the stored digest. onInitDialog binds the controls and reads passwordDisabled_, on which
 * the faces, places and background then depend. onCommand sorts commands into digits, the hint and
 * the rest, which goes to UnlockScreen. A successful check ends the dialog with idOk and the
 * give-up timer ends it with timedOut, while a wrong password leaves it open with a fresh time
 * limit.
 */
#include "app/unlock/KeypadDialog.h"

#include "app/lockscreen/Layout.h"
#include "app/lockscreen/PlaySoundFile.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinImages.h"
#include "app/lockscreen/SkinStore.h"
#include "app/res/UnlockTemplates.h"
#include "app/settings/PasswordStore.h"
#include "app/unlock/TypedSecret.h"
#include "common/Settings.h"
#include "platform/ui/ControlNumbers.h"

#include <algorithm>

namespace kv {

namespace {

    using namespace res::control;

    constexpr std::uint32_t giveUpMs = 25000;
    constexpr std::uint32_t frontDelayMs = 400;
    constexpr gfx::ColorRef disabledCaptionColour = 0x00808080;

    // The digit keys by the digit they type.
    constexpr std::array<std::uint32_t, 10> digitKeys { keypadDigit0, keypadDigit1, keypadDigit2,
        keypadDigit3, keypadDigit4, keypadDigit5, keypadDigit6, keypadDigit7, keypadDigit8, keypadDigit9 };

    // A 3 x 4 grid in portrait, 4 x 3 in landscape.
    constexpr LayoutRecord portraitKeys[] = {
        { keypadDigit1, 15, 3, 60, 60 },
        { keypadDigit2, 90, 3, 60, 60 },
        { keypadDigit3, 165, 3, 60, 60 },
        { keypadDigit4, 15, 73, 60, 60 },
        { keypadDigit5, 90, 73, 60, 60 },
        { keypadDigit6, 165, 73, 60, 60 },
        { keypadDigit7, 15, 143, 60, 60 },
        { keypadDigit8, 90, 143, 60, 60 },
        { keypadDigit9, 165, 143, 60, 60 },
        { ui::idOk, 15, 213, 60, 60 },
        { keypadDigit0, 90, 213, 60, 60 },
        { ui::idCancel, 165, 213, 60, 60 },
        { keypadHint, 0, 278, 240, 15 },
        { keypadDisabledNotice, 45, 73, 150, 50 },
    };
    constexpr LayoutRecord landscapeKeys[] = {
        { keypadDigit1, 15, 3, 60, 60 },
        { keypadDigit2, 90, 3, 60, 60 },
        { keypadDigit3, 165, 3, 60, 60 },
        { keypadDigit4, 240, 3, 60, 60 },
        { keypadDigit5, 15, 69, 60, 60 },
        { keypadDigit6, 90, 69, 60, 60 },
        { keypadDigit7, 165, 69, 60, 60 },
        { keypadDigit8, 240, 69, 60, 60 },
        { keypadDigit9, 90, 135, 60, 60 },
        { ui::idOk, 15, 135, 60, 60 },
        { keypadDigit0, 165, 135, 60, 60 },
        { ui::idCancel, 240, 135, 60, 60 },
        { keypadHint, 0, 199, 320, 15 },
        { keypadDisabledNotice, 85, 33, 150, 50 },
    };
    constexpr LayoutPair keyLayout { portraitKeys, landscapeKeys };

    // The disabled-password mode places only what it shows.
    constexpr LayoutRecord portraitDisabled[] = {
        { ui::idOk, 15, 213, 60, 60 },
        { ui::idCancel, 165, 213, 60, 60 },
        { keypadHint, 0, 278, 240, 15 },
        { keypadDisabledNotice, 45, 73, 150, 50 },
    };
    // Apart from leaving out the digits, this differs from the landscape pad only in the notice,
    // whose top is 70 here and 33 there. That is why turn must apply this table last.
    constexpr LayoutRecord landscapeDisabled[] = {
        { ui::idOk, 15, 135, 60, 60 },
        { ui::idCancel, 240, 135, 60, 60 },
        { keypadHint, 0, 199, 320, 15 },
        { keypadDisabledNotice, 85, 70, 150, 50 },
    };
    constexpr LayoutPair disabledLayout { portraitDisabled, landscapeDisabled };

    // Drawn only in the disabled mode: in the full pad the first row of keys spans 3 to 63 from
    // the top, just where this banner lies.
    constexpr LayoutRecord portraitHeader[] = { { skin::image::headerBanner, 0, 0, 240, 60 } };
    constexpr LayoutRecord landscapeHeader[] = { { skin::image::headerBannerLandscape, 0, 0, 320, 60 } };
    constexpr LayoutPair headerLayout { portraitHeader, landscapeHeader };

    // The same 14 controls that the pad layouts place; a control added there needs an entry here
    // too, to get its piece of the background.
    constexpr std::array<std::uint32_t, 14> controlsOverBackground { keypadDigit1, keypadDigit2, keypadDigit3,
        keypadDigit4, keypadDigit5, keypadDigit6, keypadDigit7, keypadDigit8, keypadDigit9, ui::idOk,
        keypadDigit0, ui::idCancel, keypadHint, keypadDisabledNotice };

    constexpr std::u16string_view hintText
        = u"Tap the ' X / Cancel ' button on this screen, to display the Main Password Screen without "
          u"exiting the program, where all settings can be accessed with the button on the lower left of "
          u"the screen!";

    gfx::Font captionFont()
    {
        constexpr int swissFamily = 0x20;
        // Scales a height of 28 at 96 dpi to the display. Adding 48, half the divisor, rounds to
        // the nearest unit: 128 dpi gives (3584 + 48) / 96 = 37.
        const int height = (28 * displayDpi().y + 48) / 96;
        return gfx::Font::create(gfx::FontDescription {
            u"Tahoma", -height, 700, false, gfx::FontQuality::ClearType, swissFamily });
    }

} // namespace

KeypadDialog::KeypadDialog()
    : UnlockScreen(res::keypadTemplate)
    , captionFont_(captionFont())
{
}

// Covers the ways out that do not pass through onOK, such as the timeout, when digits may still be
// held.
KeypadDialog::~KeypadDialog()
{
    wipeTypedSecret(typed_);
}

bool KeypadDialog::onInitDialog()
{
    UnlockScreen::onInitDialog();
    bindControl(ui::idOk, ok_);
    bindControl(ui::idCancel, cancel_);
    for (std::size_t digit = 0; digit < digitKeys.size(); ++digit)
        bindControl(digitKeys[digit], digits_[digit]);
    MakeFullScreen(true);
    recordOrientation();
    // Must be set before giveFaces, the layout and cutBackground, which branch on it. onOK does
    // not use this copy but asks the settings again.
    passwordDisabled_ = Settings().DisablePw();
    giveFaces();
    if (passwordDisabled_) {
        layoutControls(disabledLayout);
    } else {
        // The pad layout puts the notice across the middle of the digit keys, so it has to be
        // hidden while they are in use.
        if (ui::Control* notice = item(keypadDisabledNotice))
            notice->show(ui::showHide);
        layoutControls(keyLayout);
    }
    cutBackground();
    setTimer(giveUpTimer, giveUpMs);
    setTimer(frontTimer, frontDelayMs);
    // No key holds the focus, so Enter is the dialog's OK.
    return false;
}

void KeypadDialog::giveFaces()
{
    ok_.SetImages(skin::image::keypadOk, skin::image::keypadOkPressed, 0, skin::keyColor);
    cancel_.SetImages(skin::image::keypadCancel, skin::image::keypadCancelPressed, 0, skin::keyColor);
    if (passwordDisabled_)
        return;
    const gfx::ColorRef textColour = SkinStore::global().textColor();
    for (std::size_t digit = 0; digit < digits_.size(); ++digit) {
        ImageButton& key = digits_[digit];
        key.SetImages(skin::image::keypadDigit, skin::image::keypadDigitPressed, 0, skin::keyColor);
        key.SetCaption(std::u16string(1, static_cast<char16_t>(u'0' + digit)));
        key.UseFont(captionFont_);
        key.SetTextColors(textColour, disabledCaptionColour);
    }
}

// Runs after the controls have been placed, because the background is cut to match where they
// stand.
void KeypadDialog::cutBackground()
{
    const int image = IsLandscape() ? skin::image::keypadBackgroundLandscape : skin::image::keypadBackground;
    drawBackground(image, passwordDisabled_ ? headerLayout : LayoutPair {}, controlsOverBackground);
}

void KeypadDialog::onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from)
{
    // The position in digitKeys is the digit itself: keypadDigit7 is found at index 7, so 7 is
    // typed.
    const auto digit = std::find(digitKeys.begin(), digitKeys.end(), id);
    if (digit != digitKeys.end()) {
        typeDigit(static_cast<int>(digit - digitKeys.begin()));
        return;
    }
    if (id == keypadHint) {
        fullScreenMessage(hintText);
        return;
    }
    UnlockScreen::onCommand(id, code, from);
}

void KeypadDialog::typeDigit(int digit)
{
    appendTypedSecret(typed_, static_cast<char16_t>(u'0' + digit));
    Settings settings;
    if (settings.ButtonSound()) {
        std::u16string sound = settings.KeypadFile();
        PlaySoundFile(sound, u"Button.wav");
    }
}

// In the disabled mode the typed digits play no part. Otherwise an empty entry is refused without
// reading the digest file, yet it still shows the message and counts as a wrong attempt.
void KeypadDialog::onOK()
{
    killTimer(giveUpTimer);
    const bool unlocked
        = Settings().DisablePw() || (!typed_.empty() && PasswordStore::verifyPassword(typed_));
    // Wiped on both outcomes, before the dialog ends or the message appears, so no digits carry
    // over into the next try.
    wipeTypedSecret(typed_);
    if (unlocked) {
        endDialog(ui::idOk);
        return;
    }
    fullScreenMessage(u"Invalid Password");
    wrongAttempts_.countOne();
    // A wrong try earns the full 25 seconds again, not what was left of them.
    setTimer(giveUpTimer, giveUpMs);
}

void KeypadDialog::onTimer(std::uint32_t timerId)
{
    if (timerId == giveUpTimer) {
        // Stopped before the dialog ends, so that the give-up cannot fire a second time. Either
        // timer is also passed on to UnlockScreen below.
        killTimer(giveUpTimer);
        endDialog(timedOut);
    } else if (timerId == frontTimer) {
        comeToFront(frontTimer);
    }
    UnlockScreen::onTimer(timerId);
}

// Only places and backgrounds are redone. The key images are the same in both orientations, so
// giveFaces need not run again.
void KeypadDialog::turn()
{
    layoutControls(keyLayout);
    if (passwordDisabled_)
        layoutControls(disabledLayout);
    cutBackground();
}

} // namespace kv
