/*
 * Reads and sets the radio mode by a call over the process's device connection, returning the
 * error value from the reply.
 */
#include "platform/shell/Bluetooth.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::shell {

std::uint32_t bthGetMode(std::uint32_t& mode)
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    if (!connection)
        return kv::ipc::errorNotSupported;
    const auto reply = connection->call(kv::ipc::GetBluetoothMode {});
    // The caller's mode is written only on success, so it keeps its old value after an error.
    if (reply.error == kv::ipc::errorSuccess)
        mode = reply.value;
    return reply.error;
}

std::uint32_t bthSetMode(std::uint32_t mode)
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    if (!connection)
        return kv::ipc::errorNotSupported;
    return connection->call(kv::ipc::SetBluetoothMode { mode }).error;
}

} // namespace kv::shell
