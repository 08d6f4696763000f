#pragma once

// Where the status display puts its lines and counter icons, in 96-dpi logical units, from the
// screen's logical size and the settings that move them. Pure arithmetic, kept apart from the
// drawing so that every placement can be checked on its own.

#include "platform/gfx/Geometry.h"

#include <vector>

namespace kv {

// The values of `InfoPlace`.
enum class InfoPlace : int { top = 0, middle = 1, bottom = 2 };

struct StatusLayoutInput {
    int width = 0; // logical
    int height = 0; // logical
    int infoPlace = 1;
    bool showTime = true;
    bool showDate = true;
    // How many of the four counters are on (alerts, e-mail, SMS, missed calls).
    int counters = 0;
};

struct StatusLayout {
    // The line of each text; a text that is off keeps the rectangle it would have had.
    gfx::Rect timeLine;
    gfx::Rect dateLine;
    // Top of the counter icons and their left edges, left to right.
    int countersTop = 0;
    std::vector<int> counterLefts;
};

StatusLayout layoutStatus(const StatusLayoutInput& input);

// Rectangles of the battery and memory corners: the image, then the text.
gfx::Rect batteryImageRect(int height);
gfx::Rect batteryTextRect(int height);
gfx::Rect memoryImageRect(int width, int height);
gfx::Rect memoryTextRect(int width, int height);

inline constexpr int counterIconSize = 44;

} // namespace kv
