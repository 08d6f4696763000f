/*
 * Carries the prompt from opening to closing: orientation picks the template, the mode picks the
 * visible controls, and OK copies the typed text into two strings. Opening and turning both end in
 * showModeControls(), because a new layout brings the controls back without regard to the mode.
 * The strings outlive the window so that the caller can read them after exec(), and they are
 * overwritten with the object.
 */
#include "app/unlock/PasswordPromptDialog.h"

#include "app/lockscreen/Scale.h"
#include "app/res/UnlockTemplates.h"
#include "app/unlock/TypedSecret.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageNumbers.h"

namespace kv {

namespace {

    using namespace res::control;

} // namespace

PasswordPromptDialog::PasswordPromptDialog()
    : SkinnedDialog(res::passwordPromptTemplate)
{
}

PasswordPromptDialog::~PasswordPromptDialog()
{
    // password() and confirmation() return references to these strings, so a caller must finish
    // with them before the dialog object goes away.
    wipeTypedSecret(password_);
    wipeTypedSecret(confirmation_);
}

bool PasswordPromptDialog::onInitDialog()
{
    SkinnedDialog::onInitDialog();
    MakeFullScreen(false);
    recordOrientation();
    // The constructor already chose the upright template, so only landscape needs another layout,
    // and it must come before the mode hides anything.
    if (IsLandscape())
        relayout(res::passwordPromptLandscapeTemplate);
    showModeControls();
    setFocusTo(promptPassword);
    return false;
}

void PasswordPromptDialog::showModeControls()
{
    const auto showIf = [this](std::uint32_t controlId, bool visible) {
        if (ui::Control* control = item(controlId))
            control->show(visible ? ui::show : ui::showHide);
    };
    showIf(promptNewHint, newPasswordMode_);
    showIf(promptConfirmation, newPasswordMode_);
    showIf(promptConfirmationLabel, newPasswordMode_);
    showIf(promptCurrentHint, !newPasswordMode_);
}

void PasswordPromptDialog::onOK()
{
    // Both fields are read before the base handler runs, while the controls are still there.
    // Outside new-password mode the confirmation is only hidden, so it is read as well.
    if (ui::Control* edit = item(promptPassword))
        password_ = edit->text();
    if (ui::Control* edit = item(promptConfirmation))
        confirmation_ = edit->text();
    SkinnedDialog::onOK();
}

void PasswordPromptDialog::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    SkinnedDialog::onPaint(context, update);
    drawTitle(context, res::passwordPromptTitle);
    // Typing needs the panel, whenever the prompt shows.
    showInputPanel(true);
}

void PasswordPromptDialog::onSize(int width, int height)
{
    // Asked before the base handler, so nothing that handler does with the new size can change the
    // answer.
    const bool turned = orientationChanged();
    SkinnedDialog::onSize(width, height);
    if (turned) {
        // The template's texts come back with the layout; the mode decides again what shows.
        relayout(IsLandscape() ? res::passwordPromptLandscapeTemplate : res::passwordPromptTemplate);
        showModeControls();
        invalidate();
    }
}

void PasswordPromptDialog::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    SkinnedDialog::onSettingChange(flags, detail);
    MakeFullScreen(false);
}

void PasswordPromptDialog::onDestroy()
{
    showInputPanel(false);
    SkinnedDialog::onDestroy();
}

} // namespace kv
