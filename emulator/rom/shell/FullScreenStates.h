#pragma once

// What each top-level window asked of the shell's bars (full-screen flags, the Done button) and
// which bars follow from it for the window in front. A window without requests of its own takes
// those of its owner, so a message box over a full-screen dialog keeps the screen full.

#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kv::rom {

struct ShellBars {
    bool taskBar = true;
    bool startIcon = true;
    bool inputButton = true;
    friend bool operator==(const ShellBars&, const ShellBars&) = default;
};

class FullScreenStates {
public:
    using OwnerOf = std::function<ui::WindowId(ui::WindowId)>;

    // Full-screen flags: each show or hide bit changes its bar; bits not given keep what was asked.
    void request(ui::WindowId window, std::uint32_t flags);
    void setDoneButton(ui::WindowId window, bool shown);
    void forget(ui::WindowId window);

    ShellBars barsFor(ui::WindowId window, const OwnerOf& ownerOf) const;
    bool doneButtonFor(ui::WindowId window) const;

private:
    struct State {
        std::optional<bool> taskBar;
        std::optional<bool> startIcon;
        std::optional<bool> inputButton;
        bool doneButton = false;
        bool asksForBars() const { return taskBar || startIcon || inputButton; }
    };
    std::map<ui::WindowId, State> states_;
};

} // namespace kv::rom
