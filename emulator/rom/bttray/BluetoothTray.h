#pragma once

// The tray window of the tray-driven Bluetooth stack (class "WCE_BTTRAY"), hidden. It keeps the
// radio's state and answers the stack's registered messages: "WIDCOMM_WM_GETSTACKSTATUS" with
// radioOffStatus while the radio is off and radioOnStatus while it is on,
// "WIDCOMM_WM_BTRADIO_OFF" and "WIDCOMM_WM_BTRADIO_ON" by switching it (answer 1).

#include "platform/ui/Window.h"

namespace kv::rom {

class BluetoothTray : public ui::Window {
public:
    static constexpr std::uint32_t radioOnStatus = 1;
    static constexpr std::uint32_t radioOffStatus = 4;

    bool radioOn() const { return radioOn_; }

protected:
    void onCreate() override;
    void onDestroy() override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    std::uint32_t stackStatus_ = 0;
    std::uint32_t radioOff_ = 0;
    std::uint32_t radioOnMessage_ = 0;
    bool radioOn_ = true;
};

} // namespace kv::rom
