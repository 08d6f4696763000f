#pragma once

// The Start menu: opened by a tap on the start icon, under the task bar at the left. Its first row
// brings the Today screen to the front; the others start the programs the menu lists
// (StartMenuItems.h), each row with the program's own icon or the generic one. It reads the list
// each time it opens and goes away once a row is chosen or another window comes to the front.

#include "emulator/rom/shell/StartMenuItems.h"

#include "platform/ui/Window.h"

#include <vector>

namespace kv::rom {

class DeviceShell;

class StartMenu : public ui::Window {
public:
    explicit StartMenu(DeviceShell& shell)
        : shell_(shell)
    {
    }

    void open();
    void close();
    bool isOpen() const { return alive(); }

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusUp(int x, int y) override;

private:
    int rowHeight() const;
    int rowsShown() const;
    gfx::Rect menuRect() const;

    DeviceShell& shell_;
    std::vector<StartMenuItem> items_;
};

} // namespace kv::rom
