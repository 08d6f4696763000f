#include "app/lockscreen/StatusLayout.h"

namespace kv {

namespace {

    constexpr int firstLineHeight = 50;
    constexpr int secondLineOffset = 55;
    constexpr int secondLineHeight = 30;

    // The first line moved down to become the second, shorter line.
    gfx::Rect secondLine(const gfx::Rect& line)
    {
        return { line.left, line.top + secondLineOffset, line.right,
            line.top + secondLineOffset + secondLineHeight };
    }

    std::vector<int> counterLefts(int count, int width)
    {
        switch (count) {
        case 1:
            return { width / 2 - 22 };
        case 2:
            return { (width / 2 - 22) / 2, 2 * (width / 3) - 22 };
        case 3:
            return { 9, width / 2 - 22, width - 53 };
        case 4:
            return { 9, width / 3 - 11, (2 * width) / 3 - 32, width - 53 };
        default:
            return {};
        }
    }

} // namespace

StatusLayout layoutStatus(const StatusLayoutInput& input)
{
    const int middle = (input.height - 95) / 2;
    gfx::Rect line { 0, middle, input.width, middle + firstLineHeight };
    switch (static_cast<InfoPlace>(input.infoPlace)) {
    case InfoPlace::top:
        line = line.offset(0, 10 - middle);
        break;
    case InfoPlace::middle:
        break;
    case InfoPlace::bottom:
        // Room for the counter icons below the lines when any is on.
        line = line.offset(0, input.counters > 0 ? middle - 70 : middle - 30);
        break;
    }
    const bool topOrMiddle = input.infoPlace == 0 || input.infoPlace == 1;

    StatusLayout layout;
    // The time and the date share one rectangle, moved down at most once: a lone time at the bottom
    // and a date below a time (or at the bottom) take the second, shorter line.
    if (input.showTime && !input.showDate && !topOrMiddle)
        line = secondLine(line);
    layout.timeLine = line;
    if (input.showDate && (input.showTime || input.infoPlace == 2))
        line = secondLine(line);
    layout.dateLine = line;

    if (input.showTime || input.showDate)
        layout.countersTop = line.bottom;
    else
        layout.countersTop = input.infoPlace == 2 ? line.bottom + 30 : line.bottom - 30;
    layout.counterLefts = counterLefts(input.counters, input.width);
    return layout;
}

gfx::Rect batteryImageRect(int height)
{
    return gfx::Rect::fromSize(9, height - 42, 89, 40);
}

gfx::Rect batteryTextRect(int height)
{
    return { 45, height - 30, 84, height };
}

gfx::Rect memoryImageRect(int width, int height)
{
    return gfx::Rect::fromSize(width - 100, height - 42, 89, 40);
}

gfx::Rect memoryTextRect(int width, int height)
{
    return { width - 70, height - 30, width - 15, height };
}

} // namespace kv
