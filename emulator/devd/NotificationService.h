#pragma once

// The user-notification database. Programs list the handles, read a notification and rewrite it
// by handle; the console adds alarms as the clock, calendar and tasks programs do. A time-based
// notification comes due at its start time: a sleeping device wakes (unattended) and the
// notification is marked due and logged, and one with the dialog action goes to the shell's
// reminder; it stays in the database until rewritten. The
// notifications survive a soft reset, not a hard one.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <map>

namespace kv::devd {

class PowerService;
class ShellService;

class NotificationService {
public:
    NotificationService(DeviceContext& device, PowerService& power, ShellService& shell);

    Answer<kv::ipc::NotificationHandlesReply> handle(
        const Caller& caller, const kv::ipc::GetNotificationHandles& request);
    Answer<kv::ipc::NotificationReply> handle(const Caller& caller, const kv::ipc::GetNotification& request);
    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::SetNotification& request);

    Answer<kv::ipc::AlarmReply> handle(const Caller& caller, const kv::ipc::AddAlarm& request);
    Answer<kv::ipc::NotificationListReply> handle(
        const Caller& caller, const kv::ipc::ListNotifications& request);

    // A hard reset: the database is emptied.
    void forgetAll();

private:
    struct Entry {
        kv::ipc::WireNotification notification;
        bool due = false;
        std::optional<DeviceClock::TimerId> timer;
    };
    // Stores the notification under the handle (0: a new one); the handle, 0 when it is refused.
    std::uint32_t store(std::uint32_t handle, const kv::ipc::WireNotification& notification);
    void comeDue(std::uint32_t handle);

    DeviceContext& device_;
    PowerService& power_;
    ShellService& shell_;
    std::map<std::uint32_t, Entry> entries_; // handles grow, so this is the order they were added
    std::uint32_t nextHandle_ = 1;
};

} // namespace kv::devd
