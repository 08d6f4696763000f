// Sleeps the device time given on its command line (milliseconds), then exits with 40.

#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"

#include <cstdlib>
#include <string>

int main()
{
    const std::string argument = kv::kernel::toUtf8(kv::kernel::commandLine());
    char* end = nullptr;
    const unsigned long milliseconds = std::strtoul(argument.c_str(), &end, 10);
    if (argument.empty() || *end != '\0')
        return 1;
    kv::kernel::sleep(static_cast<std::uint32_t>(milliseconds));
    return 40;
}
