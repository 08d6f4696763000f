/*
 * Holds the radio's on or off state and reports or changes it through three messages whose numbers
 * are obtained when the window is created.
 */
#include "emulator/rom/bttray/BluetoothTray.h"

namespace kv::rom {

void BluetoothTray::onCreate()
{
    stackStatus_ = ui::registerMessage(u"WIDCOMM_WM_GETSTACKSTATUS");
    radioOff_ = ui::registerMessage(u"WIDCOMM_WM_BTRADIO_OFF");
    radioOnMessage_ = ui::registerMessage(u"WIDCOMM_WM_BTRADIO_ON");
}

void BluetoothTray::onDestroy()
{
    ui::postQuitMessage(0);
}

std::uint32_t BluetoothTray::onMessage(std::uint32_t message, std::uint32_t, std::uint32_t)
{
    // The ids are 0 until onCreate registers them; without this test message 0 would match one of
    // them.
    if (message == 0)
        return 0;
    if (message == stackStatus_)
        return radioOn_ ? radioOnStatus : radioOffStatus;
    if (message == radioOff_ || message == radioOnMessage_) {
        radioOn_ = message == radioOnMessage_;
        return 1;
    }
    return 0;
}

} // namespace kv::rom
