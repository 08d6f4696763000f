#pragma once

// The four counters of the locked screen (alerts, missed calls, unread SMS, unread e-mail) and the
// alarms held back while the device is locked. One monitor exists per lock period: the lock cycle
// creates it before the locked screen, the locked screen and its status display read it, and the
// cycle gives the held-back alarms back and destroys it after the unlock.
//
// Nothing is counted or held back yet: every counter stays 0 unless a program that stands in for
// the counting (a test's) sets the counts, and the system's reminders fire as usual.

#include "platform/kernel/Time.h"
#include "platform/shell/NotificationLed.h"

#include <cstdint>

namespace kv {

struct NotificationCounts {
    std::int32_t missedCalls = 0;
    std::int32_t sms = 0;
    std::int32_t email = 0;
};

class NotificationMonitor {
public:
    // While the locked screen initialises: moves the due alarms and reminders out of the way.
    void deferReminders() { }
    // Before every paint of the counters: counts the held-back alarms that came due.
    void checkDueReminders() { }
    NotificationCounts readCounts() const { return counts_; }
    std::int32_t alertCount() const { return alerts_; }

    struct VibrateFlags {
        bool reminders = false;
        bool sms = false;
        bool missedCall = false;
        bool email = false;
    };
    bool vibrateReminders() const { return vibrate_.reminders; }
    bool vibrateSms() const { return vibrate_.sms; }
    bool vibrateMissedCall() const { return vibrate_.missedCall; }
    bool vibrateEmail() const { return vibrate_.email; }
    // Runs the vibration device (LED 1 of a phone edition) and returns when it has stopped.
    void vibrate(std::uint32_t milliseconds)
    {
        shell::setLedDevice(shell::ledSettingsRequest, shell::vibrationLed, shell::ledOn);
        kernel::sleep(milliseconds);
        shell::setLedDevice(shell::ledSettingsRequest, shell::vibrationLed, shell::ledOff);
    }

    // For a program that stands in for the counting: what the counters and flags report from now on.
    void setCounts(NotificationCounts counts, std::int32_t alerts)
    {
        counts_ = counts;
        alerts_ = alerts;
    }
    void setVibrateFlags(VibrateFlags flags) { vibrate_ = flags; }

    // At the end of the lock period: the held-back alarms become the system's own again.
    void restoreReminders() { }

private:
    NotificationCounts counts_;
    std::int32_t alerts_ = 0;
    VibrateFlags vibrate_;
};

} // namespace kv
