#pragma once

// Every position and size of the program's screens is written in 96-dpi logical units and turned
// into pixels here, with the screen's dots per inch read once at start-up. Rounding is half away
// from zero, so a layout mirrored around 0 stays mirrored.

namespace kv {

struct DisplayDpi {
    int x = 96;
    int y = 96;
};

// The screen's logical pixels per inch, as its drawing context reports them.
DisplayDpi readDisplayDpi();
// Start-up records the dots per inch every later conversion uses.
void setDisplayDpi(DisplayDpi dpi);
DisplayDpi displayDpi();

int ScaleX(int logical);
int ScaleY(int logical);
// The screen's size in logical units.
int LogicalWidth();
int LogicalHeight();
// Square screens count as landscape.
bool IsLandscape();

} // namespace kv
