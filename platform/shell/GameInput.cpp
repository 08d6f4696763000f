/*
 * Asks the device to give this process the game input or to take it back. Both calls return false
 * without a connection or when the device reports an error.
 */
#include "platform/shell/GameInput.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::shell {

bool openGameInput()
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    return connection && connection->call(kv::ipc::OpenGameInput {}).error == kv::ipc::errorSuccess;
}

bool closeGameInput()
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    return connection && connection->call(kv::ipc::CloseGameInput {}).error == kv::ipc::errorSuccess;
}

} // namespace kv::shell
