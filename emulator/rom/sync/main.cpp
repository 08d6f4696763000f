// The sync program: one hidden window titled "ActiveSync" until it is closed.

#include "emulator/rom/sync/SyncWindow.h"

#include "platform/ui/MessageLoop.h"

#include <cstdio>

int main()
{
    kv::rom::SyncWindow window;
    if (!window.create({ u"SyncWindowClass", u"ActiveSync", 0, 0, { 0, 0, 1, 1 } })) {
        std::fprintf(stderr, "activesync: the device refused the window\n");
        return 1;
    }
    return kv::ui::MessageLoop::run();
}
