#pragma once

// The task bar across the top: the start icon, the title of the window in front, the Done button
// when that window asked for it, and the clock. devd tells it which window is in front and which
// went away; programs ask it for full-screen states and the Done button.

#include "platform/ui/Window.h"

namespace kv::rom {

class DeviceShell;

class TaskBar : public ui::Window {
public:
    explicit TaskBar(DeviceShell& shell)
        : shell_(shell)
    {
    }

protected:
    void onCreate() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onTimer(std::uint32_t timerId) override;
    void onStylusUp(int x, int y) override;
    void onClose() override { }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    void startClock();
    gfx::Rect startIconArea() const;
    gfx::Rect doneButtonArea() const;
    gfx::Rect clockArea() const;

    DeviceShell& shell_;
};

} // namespace kv::rom
