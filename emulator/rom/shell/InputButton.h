#pragma once

// The input-panel button ("MS_SIPBUTTON") at the right end of the bottom bar: a tap raises or
// lowers the input panel. Other programs read and replace its style and window procedure; while
// its procedure is replaced, taps never reach it.

#include "platform/ui/Window.h"

namespace kv::rom {

class DeviceShell;

class InputButton : public ui::Window {
public:
    explicit InputButton(DeviceShell& shell)
        : shell_(shell)
    {
    }

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusUp(int x, int y) override;
    void onClose() override { }

private:
    DeviceShell& shell_;
};

} // namespace kv::rom
