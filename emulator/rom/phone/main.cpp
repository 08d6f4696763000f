// The phone (cprog.exe): rings incoming calls, answers and ends them, and keeps the call log.

#include "emulator/rom/phone/PhoneProgram.h"

#include "platform/ui/MessageLoop.h"

#include <cstdio>

int main()
{
    kv::rom::PhoneProgram phone;
    if (!phone.start()) {
        std::fprintf(stderr, "cprog: the device refused the phone's windows\n");
        return 1;
    }
    return kv::ui::MessageLoop::run();
}
