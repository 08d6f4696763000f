#pragma once

// The desktop: the bottom-most window, covering the screen, which shows the Today screen (the
// date, the owner and the Today items) with the bottom bar under it.

#include "emulator/rom/shell/TodayItems.h"

#include "platform/ui/Window.h"

#include <vector>

namespace kv::rom {

class DeviceShell;

class DesktopWindow : public ui::Window {
public:
    explicit DesktopWindow(DeviceShell& shell)
        : shell_(shell)
    {
    }

    void reloadItems();

protected:
    void onCreate() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onSettingChange(std::uint32_t what, std::uint32_t) override;
    // The desktop stays for as long as the shell runs.
    void onClose() override { }

private:
    DeviceShell& shell_;
    std::vector<TodayItem> items_;
};

} // namespace kv::rom
