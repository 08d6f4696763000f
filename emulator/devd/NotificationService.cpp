/*
 * Stores user notifications by handle and raises the timed ones when the device clock reaches
 * their start. Programs' rewrites and the console's alarms both go through store, which arms a
 * clock timer for time-based triggers; that timer later calls comeDue, which wakes the device and
 * may hand the notification to the shell. An entry outlives its due time, so listings keep showing
 * it until a rewrite or a hard reset.
 */
#include "emulator/devd/NotificationService.h"

#include "emulator/devd/PowerService.h"
#include "emulator/devd/ShellService.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/UserNotifications.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {

    bool timeBased(std::uint32_t triggerType)
    {
        return (triggerType & (kernel::triggerTime | kernel::triggerClassicTime)) != 0;
    }

    // Most notifications the database keeps, far above what a handheld's programs set.
    constexpr std::size_t maxNotifications = 4096;

} // namespace

NotificationService::NotificationService(DeviceContext& device, PowerService& power, ShellService& shell)
    : device_(device)
    , power_(power)
    , shell_(shell)
{
}

// A refused rewrite returns before the entry is touched, so the old notification and its timer
// stay in force. The size limit holds only for new handles: with 4096 entries stored, handle 7 can
// still be rewritten.
std::uint32_t NotificationService::store(std::uint32_t handle, const WireNotification& notification)
{
    if (notification.triggerType < kernel::triggerEvent
        || notification.triggerType > kernel::triggerClassicTime)
        return 0;
    if (handle == 0) {
        if (entries_.size() >= maxNotifications)
            return 0;
        handle = nextHandle_++;
    }
    Entry& entry = entries_[handle];
    // The old timer must go before the entry is overwritten, or its id is lost and the former
    // start time would mark the new notification due.
    if (entry.timer)
        device_.clock.cancel(*entry.timer);
    entry = Entry { notification, false, std::nullopt };
    // The callback captures the handle, not the entry, and comeDue looks it up again when the
    // timer fires. Other triggers get no timer and never come due here.
    if (timeBased(notification.triggerType))
        entry.timer = device_.clock.scheduleAtLocalTime(
            notification.startTimeMs, [this, handle] { comeDue(handle); });
    return handle;
}

void NotificationService::comeDue(std::uint32_t handle)
{
    const auto found = entries_.find(handle);
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    // The timer has fired, so its id is dropped; a later store or forgetAll then has nothing to
    // cancel.
    entry.timer.reset();
    entry.due = true;
    power_.wakeForTimer();
    device_.log.write(device_.clock.now(),
        "notification " + std::to_string(handle) + " due: \"" + kernel::toUtf8(entry.notification.dialogTitle)
            + "\" of " + kernel::toUtf8(entry.notification.application));
    if (entry.notification.hasUserPart && (entry.notification.actionFlags & kernel::actionDialog))
        shell_.reminderDue(handle);
}

Answer<NotificationHandlesReply> NotificationService::handle(const Caller&, const GetNotificationHandles&)
{
    NotificationHandlesReply reply;
    for (const auto& [handle, entry] : entries_)
        reply.handles.push_back(handle);
    return reply;
}

Answer<NotificationReply> NotificationService::handle(const Caller&, const GetNotification& request)
{
    const auto found = entries_.find(request.handle);
    if (found == entries_.end())
        return NotificationReply { errorInvalidHandle, {} };
    return NotificationReply { errorSuccess, found->second.notification };
}

Answer<ValueReply> NotificationService::handle(const Caller&, const SetNotification& request)
{
    // An unknown handle is refused here because store would create an entry under it, which breaks
    // the growing order of handles.
    if (request.handle != 0 && entries_.count(request.handle) == 0)
        return ValueReply { errorInvalidHandle, 0 };
    const std::uint32_t handle = store(request.handle, request.notification);
    return handle == 0 ? ValueReply { errorInvalidParameter, 0 } : ValueReply { errorSuccess, handle };
}

Answer<AlarmReply> NotificationService::handle(const Caller&, const AddAlarm& request)
{
    WireNotification alarm;
    alarm.triggerType = kernel::triggerTime;
    alarm.application = request.application.empty() ? u"Windows\\clock.exe" : request.application;
    alarm.startTimeMs = request.localTimeMs;
    alarm.endTimeMs = request.localTimeMs;
    alarm.hasUserPart = true;
    alarm.actionFlags = kernel::actionDialog | kernel::actionSound;
    alarm.dialogTitle = request.title.empty() ? u"Alarm" : request.title;
    alarm.sound = u"\\Windows\\Alarm1.wav";
    // The trigger type is within store's range, so 0 can only mean a full database.
    const std::uint32_t handle = store(0, alarm);
    if (handle == 0)
        return AlarmReply { "the notification database is full", 0 };
    return AlarmReply { {}, handle };
}

Answer<NotificationListReply> NotificationService::handle(const Caller&, const ListNotifications&)
{
    NotificationListReply reply;
    for (const auto& [handle, entry] : entries_)
        reply.notifications.push_back({ handle, entry.notification, entry.due });
    return reply;
}

// nextHandle_ goes on counting, so a handle from before the reset doesn't match a later
// notification.
void NotificationService::forgetAll()
{
    for (const auto& [handle, entry] : entries_)
        if (entry.timer)
            device_.clock.cancel(*entry.timer);
    entries_.clear();
}

} // namespace kv::devd
