#pragma once

// The soft input panel ("SipWndClass"), above the bottom bar while it is up. With the keyboard
// as the current input method its keys type into the window in front; the letter pad only shows
// its writing area. Programs raise and lower it through the input-panel state calls.

#include "emulator/rom/shell/KeyboardLayout.h"

#include "platform/ui/Window.h"

namespace kv::rom {

class DeviceShell;

class InputPanel : public ui::Window {
public:
    explicit InputPanel(DeviceShell& shell)
        : shell_(shell)
    {
    }

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onClose() override { }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    std::vector<KeyboardKey> keys() const;
    bool keyboardCurrent() const;

    DeviceShell& shell_;
    bool shifted_ = false;
};

} // namespace kv::rom
