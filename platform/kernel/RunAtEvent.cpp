/*
 * Sends the requests to start a program at an event or a time over the current DeviceConnection,
 * and reduces each reply to success or failure.
 */
#include "platform/kernel/RunAtEvent.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::kernel {

bool runAppAtEvent(std::u16string_view modulePath, std::uint32_t event)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    return connection->call(kv::ipc::RunAppAtEvent { std::u16string(modulePath), event }).error
        == kv::ipc::errorSuccess;
}

bool runAppAtTime(std::u16string_view modulePath, const std::optional<SystemTime>& time)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    kv::ipc::RunAppAtTime request;
    request.modulePath = modulePath;
    // Sent separately because localTimeMs is 0 when no time is given, and that number alone would
    // not mark a cancellation.
    request.hasTime = time.has_value();
    request.localTimeMs = time ? fromSystemTime(*time) : 0;
    return connection->call(request).error == kv::ipc::errorSuccess;
}

} // namespace kv::kernel
