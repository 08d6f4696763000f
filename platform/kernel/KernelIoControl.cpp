#include "platform/kernel/KernelIoControl.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/Time.h"

namespace kv::kernel {

void setCleanRebootFlag()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        connection->call(kv::ipc::SetCleanRebootFlag {});
}

bool kernelIoControl(std::uint32_t code, std::span<const std::uint8_t>, std::span<std::uint8_t>,
    std::uint32_t& bytesReturned, std::uint32_t& error)
{
    bytesReturned = 0;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection || code != ioctlHalReboot) {
        error = kv::ipc::errorNotSupported;
        return false;
    }
    // devd ends this process with every other one; the reply never comes, so the call never returns.
    connection->call(kv::ipc::Reboot {});
    for (;;)
        sleep(infinite);
}

} // namespace kv::kernel
