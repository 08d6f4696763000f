#include "app/unlock/WrongAttempts.h"

#include "app/unlock/HardReset.h"
#include "common/Settings.h"

#include <utility>

namespace kv::unlock {

WrongAttempts::WrongAttempts(std::function<void()> wipe)
    : wipe_(wipe ? std::move(wipe) : std::function<void()>(hardReset))
{
}

void WrongAttempts::countOne()
{
    Settings settings;
    if (!settings.HardReset())
        return;
    ++count_;
    // The threshold is a signed 16-bit setting: zero or a negative value wipes at the first wrong OK.
    if (count_ >= settings.HardReset_Count())
        wipe_();
}

} // namespace kv::unlock
