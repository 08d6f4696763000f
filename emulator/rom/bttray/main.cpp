// The Bluetooth tray of the tray-driven stack: one hidden window of class "WCE_BTTRAY".

#include "emulator/rom/bttray/BluetoothTray.h"

#include "platform/ui/MessageLoop.h"

#include <cstdio>

int main()
{
    kv::rom::BluetoothTray tray;
    if (!tray.create({ u"WCE_BTTRAY", u"Bluetooth", 0, 0, { 0, 0, 1, 1 } })) {
        std::fprintf(stderr, "bttray: the device refused the window\n");
        return 1;
    }
    return kv::ui::MessageLoop::run();
}
