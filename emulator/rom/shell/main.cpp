// The device shell: desktop with the Today screen, task bar, input-panel button and input panel.

#include "emulator/rom/shell/DeviceShell.h"

#include "platform/ui/MessageLoop.h"

#include <cstdio>

int main()
{
    kv::rom::DeviceShell shell;
    if (!shell.start()) {
        std::fprintf(stderr, "shell: the device refused the shell's windows\n");
        return 1;
    }
    return kv::ui::MessageLoop::run();
}
