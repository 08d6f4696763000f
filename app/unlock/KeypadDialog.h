#pragma once

// The numeric keypad: a full-screen pad of large keys for passwords made of digits, offered before
// the password screen when the owner asks for it. The digits typed are never shown; OK checks
// them, Cancel or 25 seconds without a successful OK lead on to the password screen. Wrong
// passwords count toward the hard reset on their own, apart from the password screen's count. In
// the disabled-password mode only OK and Cancel have faces, and OK unlocks at once.
//
//   KeypadDialog keypad;
//   if (keypad.exec(lockScreen.id()) == ui::idOk) unlock();   // else: the password screen

#include "app/lockscreen/ImageButton.h"
#include "app/unlock/UnlockScreen.h"
#include "app/unlock/WrongAttempts.h"
#include "platform/gfx/Font.h"

#include <array>
#include <string>

namespace kv {

class KeypadDialog : public UnlockScreen {
public:
    KeypadDialog();
    ~KeypadDialog() override;

    // Timers: the 25-second give-up and the one-shot bring-to-front after opening.
    enum Timer : std::uint32_t {
        giveUpTimer = 1,
        frontTimer = 2,
    };
    // What the give-up ends the dialog with.
    static constexpr int timedOut = -1;

protected:
    bool onInitDialog() override;
    // The OK key (and Enter, the dialog's default) checks the digits.
    void onOK() override;
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override;
    void onTimer(std::uint32_t timerId) override;
    // The whole pad first, then the disabled mode's own places over it.
    void turn() override;

private:
    void giveFaces();
    // The background of the current orientation, cut into the controls' backgrounds.
    void cutBackground();
    void typeDigit(int digit);

    ImageButton ok_;
    ImageButton cancel_;
    std::array<ImageButton, 10> digits_;
    gfx::Font captionFont_;
    std::u16string typed_;
    // Set up once as the dialog opens: the keys' faces and the layout follow it.
    bool passwordDisabled_ = false;
    unlock::WrongAttempts wrongAttempts_;
};

} // namespace kv
