/*
 * Translates between the programs' notification structures and the wire form sent to the device,
 * one request per call, with nothing cached here. Times cross as milliseconds since 1970 and are
 * converted on the way in and out. Without a device connection each function reports failure.
 */
#include "platform/kernel/UserNotifications.h"

#include "platform/kernel/DeviceConnection.h"

#include <algorithm>

namespace kv::kernel {

bool getUserNotificationHandles(std::span<NotificationHandle> handles, std::uint32_t& needed)
{
    // Zeroed first, so a caller without a device does not go on with an old count.
    needed = 0;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    const auto reply = connection->call(kv::ipc::GetNotificationHandles {});
    needed = static_cast<std::uint32_t>(reply.handles.size());
    // Copies the smaller of the two counts: with room for 2 of 5 handles, two are written, needed
    // is 5 and the result is false.
    std::copy_n(reply.handles.begin(), std::min(handles.size(), reply.handles.size()), handles.begin());
    return handles.size() >= reply.handles.size();
}

bool getUserNotification(NotificationHandle handle, NotificationInfo& info)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    const auto reply = connection->call(kv::ipc::GetNotification { handle });
    // Nothing has been written to info yet, so a failed read leaves the caller's values as they
    // were.
    if (reply.error != kv::ipc::errorSuccess)
        return false;
    const kv::ipc::WireNotification& wire = reply.notification;
    info.handle = handle;
    // The braces fill the fields by position, so this order must follow the declaration of
    // NotificationTrigger.
    info.trigger = { wire.triggerType, wire.event, wire.application, wire.arguments,
        toSystemTime(wire.startTimeMs), toSystemTime(wire.endTimeMs) };
    info.hasUserPart = wire.hasUserPart;
    info.user
        = { wire.actionFlags, wire.dialogTitle, wire.dialogText, wire.sound, wire.maxSound, wire.reserved };
    return true;
}

NotificationHandle setUserNotification(
    NotificationHandle handle, const NotificationTrigger& trigger, const UserNotification* user)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return 0;
    kv::ipc::SetNotification request;
    request.handle = handle;
    kv::ipc::WireNotification& wire = request.notification;
    wire.triggerType = trigger.type;
    wire.event = trigger.event;
    wire.application = trigger.application;
    wire.arguments = trigger.arguments;
    wire.startTimeMs = fromSystemTime(trigger.startTime);
    // An end time left at its default has year 0, which is no date to convert, so it is sent as
    // plain 0.
    wire.endTimeMs = trigger.endTime.year == 0 ? 0 : fromSystemTime(trigger.endTime);
    if (user) {
        wire.hasUserPart = true;
        wire.actionFlags = user->actionFlags;
        wire.dialogTitle = user->dialogTitle;
        wire.dialogText = user->dialogText;
        wire.sound = user->sound;
        wire.maxSound = user->maxSound;
        wire.reserved = user->reserved;
    }
    const auto reply = connection->call(request);
    return reply.error == kv::ipc::errorSuccess ? reply.value : 0;
}

} // namespace kv::kernel
