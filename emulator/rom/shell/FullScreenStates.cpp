/*
 * Keeps the bar requests of each window in one map and works out the bars for a window by walking
 * from it up through its owners. The first window on that walk with a bar request decides all
 * three bars. The Done-button state shares the map but is read for the given window only.
 */
#include "emulator/rom/shell/FullScreenStates.h"

#include "platform/shell/ShellWindows.h"

namespace kv::rom {

namespace {
    // Owner chains are short; a loop in a broken one must not hang the shell.
    constexpr int maxOwnerDepth = 16;

    // Hide wins when both bits are set; with neither, the earlier answer stays, or stays empty if
    // there was none.
    void applyPair(std::optional<bool>& shown, std::uint32_t flags, std::uint32_t show, std::uint32_t hide)
    {
        if (flags & hide)
            shown = false;
        else if (flags & show)
            shown = true;
    }
} // namespace

void FullScreenStates::request(ui::WindowId window, std::uint32_t flags)
{
    State& state = states_[window];
    applyPair(state.taskBar, flags, shell::showTaskBar, shell::hideTaskBar);
    applyPair(state.startIcon, flags, shell::showStartIcon, shell::hideStartIcon);
    applyPair(state.inputButton, flags, shell::showInputButton, shell::hideInputButton);
}

void FullScreenStates::setDoneButton(ui::WindowId window, bool shown)
{
    states_[window].doneButton = shown;
}

void FullScreenStates::forget(ui::WindowId window)
{
    states_.erase(window);
}

ShellBars FullScreenStates::barsFor(ui::WindowId window, const OwnerOf& ownerOf) const
{
    for (int depth = 0; window != 0 && depth < maxOwnerDepth; ++depth, window = ownerOf(window)) {
        const auto found = states_.find(window);
        // An entry made only by setDoneButton holds no bar request, so the walk goes on to the
        // owner.
        if (found == states_.end() || !found->second.asksForBars())
            continue;
        const State& state = found->second;
        return { state.taskBar.value_or(true), state.startIcon.value_or(true),
            state.inputButton.value_or(true) };
    }
    return {};
}

bool FullScreenStates::doneButtonFor(ui::WindowId window) const
{
    const auto found = states_.find(window);
    return found != states_.end() && found->second.doneButton;
}

} // namespace kv::rom
