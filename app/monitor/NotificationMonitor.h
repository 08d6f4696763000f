#pragma once

// The four counters of the locked screen (alerts, missed calls, unread SMS, unread e-mail) and the
// alarms held back while the device is locked. One monitor exists per lock period: the lock cycle
// creates it before the locked screen, the locked screen and its status display read it, and the
// cycle gives the held-back alarms back and destroys it after the unlock.
//
// Nothing is counted or held back yet: every counter stays 0, no vibration is wanted, and the
// system's reminders fire as usual.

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
    NotificationCounts readCounts() const { return {}; }
    std::int32_t alertCount() const { return 0; }

    bool vibrateReminders() const { return false; }
    bool vibrateSms() const { return false; }
    bool vibrateMissedCall() const { return false; }
    bool vibrateEmail() const { return false; }
    // Returns when the vibration has ended.
    void vibrate(std::uint32_t /*milliseconds*/) { }

    // At the end of the lock period: the held-back alarms become the system's own again.
    void restoreReminders() { }
};

} // namespace kv
