#pragma once

// The password screen: the user types the program password to leave the locked state. It shows
// the owner's notes when asked to, unlocks without a password when passwords are disabled, gives
// up after 40 seconds without a successful OK, and counts wrong passwords toward the hard reset.
// It is made afresh for every unlock request, so the count starts at zero each time.
//
//   PasswordDialog password;
//   if (password.exec(lockScreen.id()) == ui::idOk) unlock();

#include "app/lockscreen/ImageButton.h"
#include "app/unlock/UnlockScreen.h"
#include "app/unlock/WrongAttempts.h"
#include "platform/gfx/Font.h"

#include <string>

namespace kv {

class PasswordDialog : public UnlockScreen {
public:
    PasswordDialog();

    // Timers: the 40-second give-up and the one-shot bring-to-front after opening.
    enum Timer : std::uint32_t {
        giveUpTimer = 2,
        frontTimer = 3,
    };
    int wrongAttempts() const { return wrongAttempts_.count(); }

protected:
    bool onInitDialog() override;
    // Enter does nothing: only the OK button checks the password.
    void onOK() override { }
    void onCancel() override;
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override;
    void onTimer(std::uint32_t timerId) override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

    void turn() override { layOut(); }

private:
    void layOut();
    void showOwnerNotes();
    void checkPassword();
    void openConfiguration();
    void openAbout();
    void restartGiveUp();
    void end(int result);

    ImageButton about_;
    ImageButton configuration_;
    ImageButton cancel_;
    ImageButton ok_;
    gfx::Font headingFont_;
    gfx::Font notesFont_;
    unlock::WrongAttempts wrongAttempts_;
};

} // namespace kv
