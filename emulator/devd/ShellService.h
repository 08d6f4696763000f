#pragma once

// The shell's part of devd: the programs the registry lists for boot and, after a reset, those
// again and the StartUp folder's shortcuts; the programs assigned to the hardware buttons; and
// the registered task bar,
// which hears with the registered message "SHELLHOOK" which top-level window came to the front
// and which went away, and with "ShellReminderDue" which notification wants its reminder shown.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class MessageService;
class ProcessService;
class WindowManager;

class ShellService {
public:
    ShellService(
        DeviceContext& device, ProcessService& processes, WindowManager& windows, MessageService& messages);

    // One task bar at a time, the latest registered; only a process's own window.
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::RegisterTaskBar& request);

    void startBootPrograms();
    // After a reset: the boot programs again when the device booted with them, then every
    // shortcut in `\Windows\StartUp` with its arguments.
    void bootAfterReset();

    // A hardware button that nothing else took: with a program assigned to it, the press starts
    // that program and both strokes are taken (true); without one the button is an ordinary key.
    bool takeButton(std::uint8_t virtualKey, bool up);

    void windowActivated(const DeviceWindow& window);
    void windowDestroyed(const DeviceWindow& window);
    // A notification with the dialog action came due: the shell shows its reminder.
    void reminderDue(std::uint32_t notification);

private:
    void runStartUpShortcuts();
    void tellTaskBar(std::u16string_view message, std::uint32_t wParam, std::uint32_t lParam);

    DeviceContext& device_;
    ProcessService& processes_;
    WindowManager& windows_;
    MessageService& messages_;
    std::uint32_t taskBar_ = 0;
    bool bootedWithPrograms_ = false;
};

} // namespace kv::devd
