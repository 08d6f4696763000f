#pragma once

// The installer's window over the work area, following it when the screen turns: it tells the
// person what is being installed or removed, and owns the setup library's message boxes.

#include "platform/ui/Window.h"

#include <string>

namespace kv::rom::installer {

class InstallerWindow : public ui::Window {
public:
    explicit InstallerWindow(std::u16string line)
        : line_(std::move(line))
    {
    }

    // Makes the window and places it over the work area.
    bool create(const std::u16string& title);

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;

private:
    static gfx::Rect workArea();

    std::u16string line_;
};

} // namespace kv::rom::installer
