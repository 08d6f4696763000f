/*
 * Runs the locked screen: it covers the display, claims the hardware keys, redraws on timers and
 * opens the unlock dialogs at a tap. prepareBackground comes before the window exists;
 * onInitDialog then encrypts the short-term files and starts the timers and the call monitor. onOK
 * stops the periodic timers while the unlock dialogs are up, then either ends the dialog or starts
 * them again. The activation, focus and setting handlers together keep the window in front and
 * full screen, making way for its own dialogs and for calls.
 */
#include "app/lockscreen/LockDialog.h"

#include "app/core/ProcessObjects.h"
#include "app/lockscreen/NotificationSounds.h"
#include "app/lockscreen/PlaySoundFile.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/ShortTermWaitWindow.h"
#include "app/lockscreen/SlideshowDelay.h"
#include "app/monitor/CallMonitor.h"
#include "app/monitor/NotificationMonitor.h"
#include "app/res/UnlockTemplates.h"
#include "app/settings/PasswordStore.h"
#include "app/unlock/KeypadDialog.h"
#include "app/unlock/PasswordDialog.h"
#include "common/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/kernel/Power.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Time.h"
#include "platform/shell/ShellCalls.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePump.h"

#include <array>

namespace kv {

namespace {

    // Hardware keys the locked screen takes as its own, in the order of their hot-key ids.
    constexpr std::array<std::uint8_t, 14> capturedKeys { 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0x5B, 0x70,
        0x71, 0x08, 0x72, 0x73, 0x80, 0xE5 };
    // The fourteen keys take the ids 400 to 413.
    constexpr std::uint32_t firstHotKeyId = 400;

    constexpr std::uint32_t repaintPeriodMs = 200;
    constexpr std::uint32_t memoryDelayMs = 3000;
    constexpr std::uint32_t lockSoundPauseMs = 100;
    constexpr std::uint32_t powerKeyPauseMs = 60;
    constexpr std::uint32_t refocusPauseMs = 10;
    constexpr std::uint32_t wakePauseMs = 100;

    std::int64_t nowSeconds()
    {
        // Local time in whole seconds; the code here uses it only for the difference between two
        // readings.
        return kernel::fromSystemTime(kernel::localTime()) / 1000;
    }

    std::uint8_t batteryPercent()
    {
        kernel::PowerStatus status;
        kernel::getPowerStatus(status, true);
        return status.batteryLifePercent;
    }

} // namespace

LockDialog::LockDialog()
    : SkinnedDialog(res::lockScreenTemplate)
{
}

void LockDialog::prepareBackground()
{
    // Recorded first, because refreshBackground compares the screen's orientation with it.
    orientationAtStart_ = IsLandscape();
    buffers_.create();
    refreshBackground();
}

void LockDialog::refreshBackground()
{
    // No slideshow without images.
    if (!buffers_.prepareBackground(backgroundList(), alive() ? id() : 0, orientationAtStart_))
        killTimer(slideshowTimer);
}

bool LockDialog::destroyWindow()
{
    // The monitor was given this window's id, so it is stopped while the window still exists.
    if (callMonitor_)
        callMonitor_->stop();
    return SkinnedDialog::destroyWindow();
}

bool LockDialog::onInitDialog()
{
    SkinnedDialog::onInitDialog();
    if (const auto info = ui::windowInfo(id()))
        ui::setWindowLong(id(), ui::windowLong::exStyle, info->exStyle | ui::style::exTopMost);
    status_.createFonts();
    MakeFullScreen(true);
    CaptureHardwareKeys();

    lastRepaintTime_ = nowSeconds();
    setTimer(repaintTimer, repaintPeriodMs);
    ui::setForegroundWindow(id());
    CaptureHardwareKeys();
    shell::setDoneButton(id(), shell::doneButtonHide);

    encryptShortTermFiles();
    if (notificationMonitor_)
        notificationMonitor_->deferReminders();
    PasswordStore::holdDigestFile();
    recordOrientation();
    startOptionalTimers();
    setTimer(memoryTimer, memoryDelayMs);
    if (callMonitor_)
        callMonitor_->start(id());
    return true;
}

// Runs on opening and at each change of activation, which takes back a key that another program
// has claimed in between. The id goes up even when a registration fails, so a key has the same id
// on each run: 0xC1 gets 400 and 0x08, the tenth, gets 409.
void LockDialog::CaptureHardwareKeys()
{
    std::uint32_t hotKeyId = firstHotKeyId;
    for (const std::uint8_t key : capturedKeys) {
        // Taken from whoever held it; a key that cannot be had is left as it is.
        ui::unregisterFunctionKey(0, key);
        ui::registerHotKey(id(), hotKeyId++, ui::modifier::windows, key);
    }
}

void LockDialog::encryptShortTermFiles()
{
    EncryptionList& shortTerm = shortTermList();
    // The encrypted mark keeps files that are still encrypted from an earlier lock from being
    // encrypted a second time.
    if (!shortTerm.isEnabled() || shortTerm.isEncrypted())
        return;
    // Without the stored digest there is no key: the files stay as they are rather than being
    // encrypted under anything else.
    Digest digest {};
    if (!PasswordStore::readDigest(digest))
        return;
    // The work below blocks this thread, so the locked picture is brought up to date first.
    repaintNow(false);
    if (ShortTermWaitWindow* notice = ShortTermWaitWindow::Create(id())) {
        notice->text = u"Please Wait While Short Term Files are ENCRYPTED";
        notice->transferText();
        notice->show(ui::show);
        // Drawn at once, since no paint message is handled until encryptAll returns. If the notice
        // cannot be created, the files are encrypted without it.
        ui::updateWindow(notice->id());
        kernel::sleep(1);
        shortTerm.encryptAll(digest);
        notice->destroyWindow();
    } else {
        shortTerm.encryptAll(digest);
    }
    // Marked and saved only after encryptAll has returned.
    shortTerm.setEncrypted(1);
    shortTerm.save();
}

void LockDialog::startOptionalTimers()
{
    Settings settings;
    const PathList& backgrounds = backgroundList();
    // The list's slideshow flag alone is not enough: background images must be switched on as
    // well.
    if (backgrounds.flag() != 0 && settings.UseBackground())
        setTimer(slideshowTimer, slideshowDelayMs(backgrounds.number()));
    // The setting is in seconds and the timer takes milliseconds, so 60 becomes 60000.
    if (settings.AutoOff())
        setTimer(autoOffTimer, settings.AutoOffDelay() * 1000);
}

bool LockDialog::inFront() const
{
    return isVisible() && ui::foregroundWindow() == id();
}

bool LockDialog::ownsForeground() const
{
    // The unlock dialogs and their messages are owned by this window, directly or through another.
    for (ui::WindowId window = ui::foregroundWindow(); window != 0;) {
        // Climbs from owner to owner: a message box leads to the password dialog, and that one to
        // this window. The walk ends with false at a window without an owner or one that no longer
        // exists. This window itself in front does not count, so callers test for that separately.
        const auto info = ui::windowInfo(window);
        if (!info)
            return false;
        if (info->owner == id())
            return true;
        window = info->owner;
    }
    return false;
}

void LockDialog::repaintNow(bool erase)
{
    invalidate(erase);
    // Paints before returning instead of waiting for the message queue to run empty.
    ui::updateWindow(id());
}

void LockDialog::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    if (inFront())
        MakeFullScreen(true);
    // After a turn, this or onSize may come first. Whichever does rebuilds the bitmaps and records
    // the orientation, so the other finds nothing left to do.
    if (orientationChanged()) {
        buffers_.rebuildIfResized(backgroundList(), id(), orientationAtStart_);
        recordOrientation();
    }
    buffers_.copyBackground(context, update);
    status_.Draw(context);
    if (!lockSoundPlayed_)
        playLockSound();
}

void LockDialog::playLockSound()
{
    // Set before the sound and the pause, so a further paint caused by them does not play it
    // again. It is set with the sound switched off too, so the setting is read just once.
    lockSoundPlayed_ = true;
    Settings settings;
    if (!settings.SoundLock())
        return;
    std::u16string file = settings.LockFile();
    PlaySoundFile(file, u"Lock.wav");
    kernel::sleep(lockSoundPauseMs);
    if (inFront())
        MakeFullScreen(true);
}

void LockDialog::onTimer(std::uint32_t timerId)
{
    const std::uint8_t battery = batteryPercent();
    switch (timerId) {
    case repaintTimer: {
        // Counted from the previous redraw, not from the change of the minute.
        const bool minutePassed = (nowSeconds() - lastRepaintTime_) / 60 % 60 >= 1;
        // A redraw 59 seconds ago gives 59 / 60 = 0 and no new one; after 60 seconds the result is
        // 1. While another window is in front nothing is recorded, so a changed battery level is
        // still drawn when this one returns.
        if (Settings().ShowInfo() && (minutePassed || battery != lastBatteryPercent_) && inFront()) {
            lastBatteryPercent_ = battery;
            lastRepaintTime_ = nowSeconds();
            repaintNow(false);
        }
        break;
    }
    case slideshowTimer:
        // Both are recorded here as well, so the repaint timer does not draw the same information
        // again straight afterwards.
        lastBatteryPercent_ = battery;
        lastRepaintTime_ = nowSeconds();
        refreshBackground();
        repaintNow(false);
        break;
    case autoOffTimer:
        // Not killed: after a wake-up the device goes off again once the delay has passed anew.
        switchOff();
        break;
    case memoryTimer: {
        kernel::MemoryStatus memory;
        kernel::globalMemoryStatus(memory);
        // Bytes to megabytes with the fraction kept: 33554432 gives 32.0. The timer is killed
        // below, so this is measured once, three seconds after opening.
        freeMemoryMB_ = memory.availablePhysical / 1048576.0;
        memoryReady_ = true;
        invalidate(true);
        killTimer(memoryTimer);
        break;
    }
    default:
        if (NotificationSounds::isRepeatTimer(timerId))
            NotificationSounds::repeat(*this, notificationMonitor_, timerId);
        break;
    }
    SkinnedDialog::onTimer(timerId);
}

void LockDialog::switchOff()
{
    // The sound ends before the power key goes down.
    if (Settings settings; settings.SoundAutoOff()) {
        std::u16string file = settings.OffFile();
        PlaySoundFile(file, u"Shutdown.wav");
    }
    ui::keyEvent(ui::key::power, ui::keyEventSilent);
    // The release completes the key press; without it the system would go on seeing the key as
    // held down.
    ui::keyEvent(ui::key::power, ui::keyEventSilent | ui::keyEventKeyUp);
    kernel::sleep(powerKeyPauseMs);
}

void LockDialog::onOK()
{
    // Timers keep firing while a dialog is open, so without this the slideshow would go on
    // underneath and the device could switch off while a password is being typed.
    killTimer(repaintTimer);
    killTimer(slideshowTimer);
    killTimer(autoOffTimer);
    {
        // Both fresh, so each counts wrong attempts from zero; the keypad first when asked for, and
        // anything but its OK leads on to the password screen.
        PasswordDialog password;
        KeypadDialog keypad;
        if ((Settings().UseNumericPad() && keypad.exec(id()) == ui::idOk)
            || password.exec(id()) == ui::idOk) {
            // Set before the dialog ends: losing the focus on the way out would otherwise make
            // onKillFocus pull this window back to the front.
            unlocked_ = true;
            endDialog(ui::idOk);
            return;
        }
    }
    repaintAll_ = true;
    // In a slideshow this moves on to the next image.
    refreshBackground();
    // The window kept its picture under the dialog; the new background must be drawn.
    invalidate(false);
    setTimer(repaintTimer, repaintPeriodMs);
    // The auto-off delay starts again from its full length after a failed or cancelled unlock.
    startOptionalTimers();
}

void LockDialog::onStylusDown(int x, int y)
{
    // While a call is shown, a tap belongs to the call and does not open the unlock dialogs.
    if (callMonitor_ && callMonitor_->callShown()) {
        callMonitor_->tap();
        return;
    }
    SkinnedDialog::onStylusDown(x, y);
    onOK();
}

bool LockDialog::preTranslateMessage(const ui::Message& message)
{
    if (message.message == ui::message::keyDown && callMonitor_ && callMonitor_->callShown()) {
        // The keys act on the call only while it is shown, and the message still goes on to the
        // base class.
        if (message.wParam == ui::key::talk)
            callMonitor_->answer();
        else if (message.wParam == ui::key::end)
            callMonitor_->hangUp();
    }
    return SkinnedDialog::preTranslateMessage(message);
}

void LockDialog::onActivate(std::uint32_t state, ui::WindowId other)
{
    SkinnedDialog::onActivate(state, other);
    CaptureHardwareKeys();
    // The low word holds the activation state and the high word tells whether the window is
    // minimised, so comparing the whole value would miss a minimised window being deactivated.
    if ((state & 0xFFFF) == ui::activeInactive) {
        if (callMonitor_ && callMonitor_->callShown())
            callMonitor_->rehide();
        return;
    }
    closeReminderPopup();
    MakeFullScreen(true);
}

void LockDialog::onKillFocus(ui::WindowId next)
{
    SkinnedDialog::onKillFocus(next);
    // An incoming call on show may keep the focus, so that it can be answered.
    if (callMonitor_ && callMonitor_->callShown() && callMonitor_->incoming())
        return;
    // Going away after the unlock, it lets the front go.
    if (!unlocked_ && isVisible() && ui::foregroundWindow() != id() && !ownsForeground()) {
        // Reached when a window not owned by this one has taken the front. Without the
        // ownsForeground test, the password dialog would lose the front as soon as it opened.
        kernel::sleep(refocusPauseMs);
        ui::setForegroundWindow(id());
        kernel::sleep(refocusPauseMs);
        MakeFullScreen(true);
    }
}

void LockDialog::onSize(int width, int height)
{
    if (orientationChanged()) {
        buffers_.rebuildIfResized(backgroundList(), id(), orientationAtStart_);
        invalidate(true);
        recordOrientation();
        layoutCommandBar();
    }
    SkinnedDialog::onSize(width, height);
}

void LockDialog::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    SkinnedDialog::onSettingChange(flags, detail);
    // The screen may have turned: cover it again, without taking the front from an unlock dialog.
    if (inFront())
        MakeFullScreen(true);
    else
        ui::setWindowPos(id(), ui::position::topMost, ui::screenRect(), ui::position::noActivate);
}

void LockDialog::WakeDisplay()
{
    std::u16string state;
    std::uint32_t flags = 0;
    // A nonzero result means the state could not be read; then, as when the display is already on,
    // nothing is changed.
    if (kernel::getSystemPowerState(state, flags) != 0 || state == kernel::powerStateNameOn)
        return;
    kernel::setSystemPowerState({}, kernel::powerStateOn, kernel::powerForce);
    MakeFullScreen(true);
    kernel::sleep(wakePauseMs);
}

} // namespace kv
