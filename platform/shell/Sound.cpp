/*
 * Asks the device to play the sound over the current connection; no connection and a failed call
 * both give false.
 */
#include "platform/shell/Sound.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::shell {

bool playSoundFile(std::u16string_view devicePath)
{
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    if (!connection)
        return false;
    return connection->call(kv::ipc::PlaySound { std::u16string(devicePath) }).error == kv::ipc::errorSuccess;
}

} // namespace kv::shell
