/*
 * Passes power queries and changes to devd over the current connection, one request for each call,
 * and caches nothing here. Output parameters are written only on the success path, so a caller's
 * values survive a failed call.
 */
#include "platform/kernel/Power.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::kernel {

bool getPowerStatus(PowerStatus& status, bool refresh)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    const auto reply = connection->call(kv::ipc::GetPowerStatus { refresh });
    status.acLineStatus = reply.acLineStatus;
    status.batteryFlag = reply.batteryFlag;
    status.batteryLifePercent = reply.batteryLifePercent;
    return true;
}

std::uint32_t getSystemPowerState(std::u16string& name, std::uint32_t& flags, std::size_t maxUnits)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return kv::ipc::errorNotSupported;
    const auto reply = connection->call(kv::ipc::GetPowerState {});
    if (reply.error != kv::ipc::errorSuccess)
        return reply.error;
    // A name that is too long is refused, not cut. With the default limit, 31 units pass and 32
    // fail, and neither output has been touched by then.
    if (reply.stateName.size() > maxUnits)
        return kv::ipc::errorInsufficientBuffer;
    name = reply.stateName;
    flags = reply.stateFlags;
    return kv::ipc::errorSuccess;
}

std::uint32_t setSystemPowerState(std::u16string_view name, std::uint32_t stateFlags, std::uint32_t options)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return kv::ipc::errorNotSupported;
    return connection->call(kv::ipc::SetPowerState { std::u16string(name), stateFlags, options }).error;
}

// Zero also stands for a missing device, as there is no separate error result.
std::uint32_t idleTime()
{
    DeviceConnection* connection = DeviceConnection::current();
    return connection ? connection->call(kv::ipc::GetIdleTime {}).value : 0;
}

} // namespace kv::kernel
