#pragma once

// Where the shell's windows sit on a screen of a given size and resolution. Sizes are kept in
// 96-dpi logical units and scaled, so the bars look alike on every profile and orientation.

#include "platform/gfx/Geometry.h"

namespace kv::rom {

struct ShellLayout {
    gfx::Rect screen;
    gfx::Rect taskBar; // the top strip: start icon, title, clock
    gfx::Rect menuBar; // the bottom strip of the Today screen
    gfx::Rect inputButton; // at the right end of the bottom strip
    gfx::Rect inputPanel; // above the bottom strip when shown
    gfx::Rect today; // between the two strips
    gfx::Rect keyboard; // the keys, in the input panel's own coordinates
    gfx::Rect reminder; // the Reminder pop-up, in the upper part of the Today area

    static ShellLayout forScreen(int width, int height, int dpi);
};

// A 96-dpi length in pixels at `dpi`, rounded half away from zero.
int scaled(int logical, int dpi);

} // namespace kv::rom
