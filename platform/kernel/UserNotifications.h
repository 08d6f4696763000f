#pragma once

// The user-notification database: notifications with a trigger (an event or a time, with the
// application it names) and a user part (what the user sees and hears). Programs list the handles,
// read a notification's information and rewrite it by handle; the clock, calendar and tasks
// programs add their alarms here.

#include "platform/kernel/Time.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv::kernel {

using NotificationHandle = std::uint32_t;

// Trigger types; bits 0x2 and 0x4 mark the time-based ones.
inline constexpr std::uint32_t triggerEvent = 1;
inline constexpr std::uint32_t triggerTime = 2;
inline constexpr std::uint32_t triggerPeriod = 3;
inline constexpr std::uint32_t triggerClassicTime = 4;
// Action flags of the user part; the dialog action shows the shell's reminder.
inline constexpr std::uint32_t actionLed = 0x1;
inline constexpr std::uint32_t actionVibrate = 0x2;
inline constexpr std::uint32_t actionDialog = 0x4;
inline constexpr std::uint32_t actionSound = 0x8;

struct NotificationTrigger {
    std::uint32_t type = triggerTime;
    std::uint32_t event = 0;
    std::u16string application;
    std::u16string arguments;
    SystemTime startTime;
    SystemTime endTime;
};

struct UserNotification {
    std::uint32_t actionFlags = 0;
    std::u16string dialogTitle;
    std::u16string dialogText;
    std::u16string sound;
    std::uint32_t maxSound = 0;
    std::uint32_t reserved = 0;
};

struct NotificationInfo {
    NotificationHandle handle = 0;
    NotificationTrigger trigger;
    bool hasUserPart = false;
    UserNotification user;
};

// Fills `handles` with as many handles as fit; `needed` is how many there are. True when all fit
// (so an empty buffer asks for the count).
bool getUserNotificationHandles(std::span<NotificationHandle> handles, std::uint32_t& needed);
// The notification's information; false for an unknown handle or without a device.
bool getUserNotification(NotificationHandle handle, NotificationInfo& info);
// Rewrites the notification with this handle, or adds one for handle 0; the handle, 0 on failure.
// Without a user part (`user` null) the notification has none.
NotificationHandle setUserNotification(
    NotificationHandle handle, const NotificationTrigger& trigger, const UserNotification* user);

} // namespace kv::kernel
