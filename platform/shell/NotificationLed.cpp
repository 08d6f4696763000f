/*
 * Passes LED queries and switches to the device over the current connection, read afresh at each
 * call.
 */
#include "platform/shell/NotificationLed.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::shell {

std::uint32_t ledCount()
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    return connection ? connection->call(kv::ipc::GetLedCount {}).value : 0;
}

bool setLedDevice(std::uint32_t request, std::uint32_t led, std::uint32_t state)
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    // Wrong requests and states are turned down here; the LED number is left for the device to
    // judge.
    if (!connection || request != ledSettingsRequest || (state != ledOn && state != ledOff))
        return false;
    return connection->call(kv::ipc::SetLed { led, state }).error == kv::ipc::errorSuccess;
}

} // namespace kv::shell
