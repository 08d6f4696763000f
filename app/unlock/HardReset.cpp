#include "app/unlock/HardReset.h"

#include "platform/kernel/KernelIoControl.h"

#include <cstdint>

namespace kv::unlock {

void hardReset()
{
    // Mark first: a restart without the mark would only be a soft reset.
    kernel::setCleanRebootFlag();
    std::uint32_t bytesReturned = 0;
    std::uint32_t error = 0;
    kernel::kernelIoControl(kernel::ioctlHalReboot, {}, {}, bytesReturned, error);
}

} // namespace kv::unlock
