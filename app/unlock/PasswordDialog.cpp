/*
 * Runs the password screen and decides how it ends: idOk after a right password or when the
 * password is disabled, idCancel on the other ways out. onInitDialog binds the buttons, lays out
 * the screen, fills in the owner's notes and starts two timers; onCommand then leads each button
 * to its own method. Whatever closes the screen goes through end, which puts the input panel away
 * first. checkPassword and openAbout stop the give-up timer while they work and start it afresh if
 * the screen stays open.
 */
#include "app/unlock/PasswordDialog.h"

#include "app/lockscreen/AboutBox.h"
#include "app/lockscreen/Layout.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinImages.h"
#include "app/res/UnlockTemplates.h"
#include "app/settings/PasswordStore.h"
#include "app/unlock/PasswordPromptDialog.h"
#include "app/unlock/TypedSecret.h"
#include "common/RegistryKey.h"
#include "common/Settings.h"
#include "platform/ui/Control.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"

#include <array>

namespace kv {

namespace {

    using namespace res::control;

    constexpr std::uint32_t giveUpMs = 40000;
    constexpr std::uint32_t frontDelayMs = 500;
    // The owner's notes are read into a buffer of this many bytes; longer notes are not shown.
    constexpr std::size_t ownerNotesBufferBytes = 1024;

    // The disabled notice is meant to lie over the heading and the edit field: it spans 68 to 118
    // from the top, and they span 69 to 116. The landscape table keeps the same relation, so move
    // the three together.
    constexpr LayoutRecord portraitControls[] = {
        { passwordHeading, 38, 69, 166, 22 },
        { passwordEdit, 42, 94, 157, 22 },
        { passwordOk, 67, 118, 45, 45 },
        { passwordCancel, 128, 118, 45, 45 },
        { passwordConfiguration, 0, 240, 45, 45 },
        { passwordAbout, 195, 240, 45, 45 },
        { ownerNotes, 45, 235, 145, 75 },
        { passwordDisabledNotice, 35, 68, 170, 50 },
    };
    constexpr LayoutRecord landscapeControls[] = {
        { passwordHeading, 81, 61, 160, 22 },
        { passwordEdit, 85, 85, 150, 22 },
        { passwordOk, 9, 63, 45, 45 },
        { passwordCancel, 265, 63, 45, 45 },
        { passwordConfiguration, 9, 164, 45, 45 },
        { passwordAbout, 265, 164, 45, 45 },
        { ownerNotes, 85, 154, 150, 75 },
        { passwordDisabledNotice, 75, 60, 170, 50 },
    };
    constexpr LayoutPair controlLayout { portraitControls, landscapeControls };

    // The version logo lies within the rectangle of the owner's notes, in both orientations, so
    // the two share one place on the screen.
    constexpr LayoutRecord portraitDecorations[] = {
        { skin::image::headerBanner, 0, 0, 240, 60 },
        { skin::image::lockedBanner, 0, 163, 240, 60 },
        { skin::image::versionLogo, 90, 240, 61, 45 },
    };
    constexpr LayoutRecord landscapeDecorations[] = {
        { skin::image::headerBannerLandscape, 0, 0, 320, 60 },
        { skin::image::lockedBannerLandscape, 40, 102, 240, 60 },
        { skin::image::versionLogoLandscape, 135, 167, 61, 45 },
    };
    constexpr LayoutPair decorationLayout { portraitDecorations, landscapeDecorations };

    constexpr std::array<std::uint32_t, 8> controlsOverBackground { passwordHeading, passwordEdit, passwordOk,
        passwordCancel, passwordConfiguration, passwordAbout, ownerNotes, passwordDisabledNotice };

    struct ButtonImages {
        int normal;
        int pressed;
    };
    // One set for each orientation lets layOut switch all eight images with a single choice.
    struct ButtonSet {
        ButtonImages ok, cancel, configuration, about;
    };
    constexpr ButtonSet portraitButtons { { skin::image::okButton, skin::image::okButtonPressed },
        { skin::image::cancelButton, skin::image::cancelButtonPressed },
        { skin::image::configButton, skin::image::configButtonPressed },
        { skin::image::aboutButton, skin::image::aboutButtonPressed } };
    constexpr ButtonSet landscapeButtons { { skin::image::okButtonLandscape,
                                               skin::image::okButtonLandscapePressed },
        { skin::image::cancelButtonLandscape, skin::image::cancelButtonLandscapePressed },
        { skin::image::configButtonLandscape, skin::image::configButtonLandscapePressed },
        { skin::image::aboutButtonLandscape, skin::image::aboutButtonLandscapePressed } };

    gfx::Font boldItalicTahoma(int height)
    {
        return gfx::Font::create(
            gfx::FontDescription { u"Tahoma", -height, 700, true, gfx::FontQuality::ClearType, 0x20 });
    }

    int backgroundImage()
    {
        return IsLandscape() ? skin::image::passwordBackgroundLandscape : skin::image::passwordBackground;
    }

} // namespace

PasswordDialog::PasswordDialog()
    : UnlockScreen(res::passwordTemplate)
{
    const int dpiY = displayDpi().y;
    // Equals (16 * dpiY + 48) / 96, since 3 * 16 is 48, and so rounds to the nearest unit like the
    // line below. At 192 dpi the heading gets 32 and the notes 24.
    headingFont_ = boldItalicTahoma((dpiY + 3) * 16 / 96);
    notesFont_ = boldItalicTahoma((12 * dpiY + 48) / 96);
}

bool PasswordDialog::onInitDialog()
{
    UnlockScreen::onInitDialog();
    bindControl(passwordAbout, about_);
    bindControl(passwordConfiguration, configuration_);
    bindControl(passwordCancel, cancel_);
    bindControl(passwordOk, ok_);
    if (ui::Control* heading = item(passwordHeading))
        heading->setFont(headingFont_);
    MakeFullScreen(true);
    // The orientation is recorded and the screen made full before layOut, which picks places and
    // images to suit them.
    recordOrientation();
    layOut();
    showOwnerNotes();
    setTimer(giveUpTimer, giveUpMs);
    setTimer(frontTimer, frontDelayMs);
    // The focus is placed by hand; the false returned next follows the Windows dialog convention
    // for a focus that is already set.
    setFocusTo(passwordEdit);
    return false;
}

// Gathers what depends on the orientation: places, button images and background. The controls move
// first, so that the background is cut for their new places.
void PasswordDialog::layOut()
{
    layoutControls(controlLayout);
    const ButtonSet& images = IsLandscape() ? landscapeButtons : portraitButtons;
    ok_.SetImages(images.ok.normal, images.ok.pressed, 0, skin::keyColor);
    cancel_.SetImages(images.cancel.normal, images.cancel.pressed, 0, skin::keyColor);
    configuration_.SetImages(images.configuration.normal, images.configuration.pressed, 0, skin::keyColor);
    about_.SetImages(images.about.normal, images.about.pressed, 0, skin::keyColor);
    drawBackground(backgroundImage(), decorationLayout, controlsOverBackground);
}

void PasswordDialog::showOwnerNotes()
{
    Settings settings;
    if (ui::Control* notes = item(ownerNotes)) {
        notes->show(settings.PasswordScreenNote() ? ui::show : ui::showHide);
        RegistryKey owner;
        owner.UseCurrentUser();
        owner.SetPath(u"ControlPanel\\Owner");
        std::u16string text;
        // The count includes the terminator at two bytes a character: 511 characters take exactly
        // 1024 bytes and are shown, 512 are not. When the read fails or the text is too long, the
        // control keeps the text it had.
        if (owner.ReadString(u"Notes", text) && (text.size() + 1) * 2 <= ownerNotesBufferBytes)
            notes->setText(text);
        notes->setFont(notesFont_);
    }
    if (ui::Control* notice = item(passwordDisabledNotice))
        notice->show(settings.DisablePw() ? ui::show : ui::showHide);
}

// The buttons have ids of their own, apart from ui::idOk and ui::idCancel, so they are matched
// here; other ids go to UnlockScreen.
void PasswordDialog::onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from)
{
    switch (id) {
    case passwordOk:
        checkPassword();
        return;
    case passwordCancel:
        onCancel();
        return;
    case passwordConfiguration:
        openConfiguration();
        return;
    case passwordAbout:
        openAbout();
        return;
    default:
        UnlockScreen::onCommand(id, code, from);
    }
}

// A missing edit field gives an empty text, and an empty text is a wrong attempt unless the
// password is disabled. The digest file is not read for it.
void PasswordDialog::checkPassword()
{
    ui::Control* edit = item(passwordEdit);
    std::u16string typed = edit ? edit->text() : std::u16string();
    killTimer(giveUpTimer);
    const bool unlocked = Settings().DisablePw() || (!typed.empty() && PasswordStore::verifyPassword(typed));
    // This wipes the local copy on both outcomes; the text in the edit field is cleared separately
    // after a wrong try.
    wipeTypedSecret(typed);
    if (unlocked) {
        end(ui::idOk);
        wrongAttempts_.clear();
        return;
    }
    fullScreenMessage(u"Invalid Password");
    if (edit)
        edit->setText({});
    // Ready for the next try.
    setFocusTo(passwordEdit);
    // Counted only after the message was shown and the field made ready.
    wrongAttempts_.countOne();
    restartGiveUp();
}

void PasswordDialog::openConfiguration()
{
    if (Settings().PasswordProtectOptions()) {
        PasswordPromptDialog prompt;
        // Leaving the prompt without OK closes the password screen as well, whereas a wrong
        // password there returns to it.
        if (prompt.exec(id()) != ui::idOk) {
            end(ui::idCancel);
            return;
        }
        // A wrong password here only keeps the options closed: it is no unlock attempt.
        if (!PasswordStore::verifyPassword(prompt.password())) {
            fullScreenMessage(u"Invalid Password");
            return;
        }
    }
    // The options dialog opens here once it exists; until then the screen stays as it was.
    killTimer(giveUpTimer);
    MakeFullScreen(true);
    restartGiveUp();
    PasswordStore::holdDigestFile();
}

void PasswordDialog::openAbout()
{
    // Stopped so that the give-up cannot end this screen while the about box is open on top of it.
    killTimer(giveUpTimer);
    {
        AboutBox about;
        about.exec(id());
    }
    // The about box is already destroyed here, as its block has ended, and the screen takes the
    // full display again.
    MakeFullScreen(true);
    restartGiveUp();
}

// Grants the whole 40 seconds anew, whatever was left before.
void PasswordDialog::restartGiveUp()
{
    setTimer(giveUpTimer, giveUpMs);
}

// Use this instead of endDialog to close the screen, or the input panel would stay up after it.
void PasswordDialog::end(int result)
{
    showInputPanel(false);
    endDialog(result);
}

void PasswordDialog::onCancel()
{
    end(ui::idCancel);
}

// A timeout gives the same result as Cancel, so the caller cannot tell them apart. The timer is
// killed first so that it ends the screen only once.
void PasswordDialog::onTimer(std::uint32_t timerId)
{
    if (timerId == giveUpTimer) {
        killTimer(giveUpTimer);
        end(ui::idCancel);
    } else if (timerId == frontTimer) {
        comeToFront(frontTimer);
    }
    UnlockScreen::onTimer(timerId);
}

std::uint32_t PasswordDialog::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // The input panel came up from the screen's keyboard button: typing goes to the password.
    if (message == inputPanelShownMessage) {
        // The message is used up here and does not reach UnlockScreen.
        setFocusTo(passwordEdit);
        return 0;
    }
    return UnlockScreen::onMessage(message, wParam, lParam);
}

} // namespace kv
