#pragma once

// What the lock cycle changes in other programs and shell policies around the locked screen, each
// change with its counterpart for after the lock: the companion watcher stopped and started again,
// the shell's auto-run from storage cards forbidden, the task bar's input-panel button made inert,
// and the hardware buttons taken from the shell through game input. Every step fails silently.

#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <optional>

namespace kv {

class ShellCompanions {
public:
    // Sends the watcher's window WM_DESTROY and waits until it has handled it.
    void closeWatcher();
    // Starts the watcher from the program-files folder; a missing watcher starts nothing.
    void startWatcher();
    // HKEY_LOCAL_MACHINE "Security\Policies\Shell" "NoAutoRun"; nothing is written without the key.
    void setNoAutoRun(bool on);
    void disableInputButton();
    void restoreInputButton();
    void openGameInput();
    void closeGameInput();

private:
    ui::WindowId buttonWindow_ = 0;
    std::uint32_t savedStyle_ = 0;
    std::optional<std::uint32_t> savedProcedure_;
};

} // namespace kv
