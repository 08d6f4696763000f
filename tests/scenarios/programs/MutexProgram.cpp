// "hold NAME": creates the named mutex and keeps it for 10 s of device time, then exits 0.
// "probe NAME": creates the named mutex and exits with the create's error value.

#include "platform/kernel/NamedMutex.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"

#include <string>

constexpr std::uint32_t holdMilliseconds = 10'000;

int main()
{
    const std::u16string line = kv::kernel::commandLine();
    const std::size_t space = line.find(u' ');
    if (space == std::u16string::npos)
        return 1;
    const std::u16string action = line.substr(0, space);
    const std::u16string name = line.substr(space + 1);
    kv::kernel::NamedMutex mutex = kv::kernel::NamedMutex::create(name, false);
    if (!mutex.valid())
        return 2;
    if (action == u"probe")
        return static_cast<int>(mutex.error());
    if (action != u"hold" || mutex.alreadyExisted())
        return 3;
    kv::kernel::sleep(holdMilliseconds);
    return 0;
}
