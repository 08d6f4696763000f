#pragma once

// The locked screen: a top-most window over the whole display showing the screen as it was when
// the lock began. It swallows the hardware keys, takes the front back from any other window,
// switches the device off after the set delay (and again after each wake-up), and opens the
// password screen when tapped. It ends only when an unlock dialog returns OK.
//
//   LockDialog dialog;
//   dialog.setNotificationMonitor(&monitor);
//   dialog.prepareBackground();      // before anything of the program is visible
//   dialog.setCallMonitor(&calls);
//   dialog.exec();
//   dialog.freeCaptureBuffers();

#include "app/lockscreen/CaptureBuffers.h"
#include "app/lockscreen/SkinnedDialog.h"
#include "app/lockscreen/StatusDisplay.h"

#include <cstdint>

namespace kv {

class CallMonitor;
class NotificationMonitor;

class LockDialog : public SkinnedDialog {
public:
    LockDialog();

    void setNotificationMonitor(NotificationMonitor* monitor) { notificationMonitor_ = monitor; }
    void setCallMonitor(CallMonitor* monitor) { callMonitor_ = monitor; }
    NotificationMonitor* notificationMonitor() const { return notificationMonitor_; }
    CallMonitor* callMonitor() const { return callMonitor_; }
    // Before the window exists: records the orientation, makes the screen-sized pictures and
    // captures the screen.
    void prepareBackground();
    // After the window has closed.
    void freeCaptureBuffers() { buffers_.free(); }

    // Turns the display on when the device is awake with its screen dark.
    void WakeDisplay();

    // For the status display: the free memory, measured once 3 s after the lock began, and whether
    // everything must be drawn again (at first and after a failed unlock).
    bool memoryReady() const { return memoryReady_; }
    double freeMemoryMB() const { return freeMemoryMB_; }
    bool repaintAll() const { return repaintAll_; }
    void clearRepaintAll() { repaintAll_ = false; }

    bool destroyWindow() override;

    // Timers of the locked screen; 5 to 8 belong to the status display's repeat sounds.
    enum Timer : std::uint32_t {
        repaintTimer = 1,
        slideshowTimer = 2,
        autoOffTimer = 3,
        memoryTimer = 4,
    };

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override { onOK(); }
    bool preTranslateMessage(const ui::Message& message) override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onTimer(std::uint32_t timerId) override;
    void onActivate(std::uint32_t state, ui::WindowId other) override;
    void onKillFocus(ui::WindowId next) override;
    void onSize(int width, int height) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;
    // A captured key does nothing at all.
    void onHotKey(std::uint32_t, std::uint32_t, std::uint32_t) override { }

private:
    void CaptureHardwareKeys();
    void encryptShortTermFiles();
    // Timers 2 and 3 run only when their settings ask for them.
    void startOptionalTimers();
    // The background again, on every slideshow tick and unlock request; stops the slideshow when
    // the list has no images.
    void refreshBackground();
    void repaintNow(bool erase);
    // On the first paint only.
    void playLockSound();
    void switchOff();
    bool inFront() const;
    // Its own unlock dialogs may take the front; other programs may not.
    bool ownsForeground() const;

    std::uint8_t lastBatteryPercent_ = 0;
    std::int64_t lastRepaintTime_ = 0; // seconds
    double freeMemoryMB_ = 0;
    CaptureBuffers buffers_;
    bool lockSoundPlayed_ = false;
    bool memoryReady_ = false;
    CallMonitor* callMonitor_ = nullptr;
    NotificationMonitor* notificationMonitor_ = nullptr;
    bool orientationAtStart_ = false;
    bool repaintAll_ = true;
    bool unlocked_ = false;
    StatusDisplay status_ { *this };
};

} // namespace kv
