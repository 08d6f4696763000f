#pragma once

// The small password prompt: the current password before the options open from the locked
// device (and before the long-term files are touched), or a new password with its confirmation.
// It only collects the text; the caller checks it. The input panel comes up with it and goes
// down when it closes.
//
//   PasswordPromptDialog prompt;
//   if (prompt.exec(owner) == ui::idOk && PasswordStore::verifyPassword(prompt.password())) ...

#include "app/lockscreen/SkinnedDialog.h"

#include <string>

namespace kv {

class PasswordPromptDialog : public SkinnedDialog {
public:
    PasswordPromptDialog();
    ~PasswordPromptDialog() override;

    // Before it is shown: a new password and its confirmation instead of the current password.
    void setNewPasswordMode(bool on) { newPasswordMode_ = on; }
    // What was typed, once it ended with OK.
    const std::u16string& password() const { return password_; }
    const std::u16string& confirmation() const { return confirmation_; }

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onSize(int width, int height) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;
    void onDestroy() override;

private:
    void showModeControls();

    bool newPasswordMode_ = false;
    std::u16string password_;
    std::u16string confirmation_;
};

} // namespace kv
