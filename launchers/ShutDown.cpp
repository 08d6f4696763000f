// KV_ShutDown: presses the device's power key once and ends.

#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

int main()
{
    // A silent press with no key-up: the power key acts on the press alone.
    kv::ui::keyEvent(kv::ui::key::power, kv::ui::keyEventSilent);
    return 0;
}
