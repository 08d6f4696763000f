/*
 * Turns a screen size and a dpi into pixel rectangles for the shell's windows. The bar, button and
 * panel lengths are scaled before any rectangle is built, so neighbours share exact edges without
 * a gap or overlap from rounding.
 */
#include "emulator/rom/shell/ShellLayout.h"

#include <algorithm>
#include <cstdlib>

namespace kv::rom {

namespace {
    constexpr int barHeight = 26;
    constexpr int inputButtonWidth = 36;
    constexpr int inputPanelHeight = 80;
    constexpr int reminderMargin = 8;
    constexpr int reminderHeight = 160;
} // namespace

int scaled(int logical, int dpi)
{
    // Adding 48, half of 96, rounds to nearest: 26 at 131 dpi gives (3406 + 48) / 96 = 35, and -26
    // gives -35.
    const int magnitude = (std::abs(logical) * dpi + 48) / 96;
    return logical < 0 ? -magnitude : magnitude;
}

ShellLayout ShellLayout::forScreen(int width, int height, int dpi)
{
    const int bar = scaled(barHeight, dpi);
    const int button = scaled(inputButtonWidth, dpi);
    const int panel = scaled(inputPanelHeight, dpi);
    ShellLayout layout;
    layout.screen = { 0, 0, width, height };
    layout.taskBar = { 0, 0, width, bar };
    layout.menuBar = { 0, height - bar, width, height };
    layout.inputButton = { width - button, height - bar, width, height };
    layout.inputPanel = { 0, height - bar - panel, width, height - bar };
    layout.today = { 0, bar, width, height - bar };
    const int margin = scaled(2, dpi);
    layout.keyboard = { margin, margin, width - margin, panel - margin };
    const int edge = scaled(reminderMargin, dpi);
    // On a short screen the bottom stops one edge above the menu bar instead of running under it.
    layout.reminder = { edge, bar + edge, width - edge,
        std::min(bar + edge + scaled(reminderHeight, dpi), height - bar - edge) };
    return layout;
}

} // namespace kv::rom
