// KV_Lock-n-Shut: starts Korvalo, gives it time to put up the locked screen, then switches the
// device off with KV_ShutDown, so the device goes to sleep already locked. Starts that fail are
// not reported: the next step runs regardless.

#include "platform/kernel/Process.h"
#include "platform/kernel/Time.h"

namespace {
constexpr std::u16string_view lockProgram = u"\\Program Files\\Korvalo\\Korvalo.exe";
constexpr std::u16string_view shutDownProgram = u"\\Program Files\\Korvalo\\KV_ShutDown.exe";
// 6.3 s on the device clock, in the slices the start-up is known to need.
constexpr int waitSlices = 9;
constexpr std::uint32_t waitSliceMs = 700;
} // namespace

int main()
{
    kv::kernel::createProcess(lockProgram, {});
    for (int slice = 0; slice < waitSlices; ++slice)
        kv::kernel::sleep(waitSliceMs);
    kv::kernel::createProcess(shutDownProgram, {});
    return 0;
}
