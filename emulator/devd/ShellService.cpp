/*
 * Starts programs on the device's behalf and keeps the registered task bar informed. Programs come
 * from three places: the boot list, the shortcuts in the start-up folder and the registry values
 * assigned to hardware buttons. Window and reminder events all pass through tellTaskBar, which
 * drops them while no task bar is registered.
 */
#include "emulator/devd/ShellService.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/devd/MessageService.h"
#include "emulator/devd/ProcessService.h"
#include "emulator/devd/WindowManager.h"
#include "emulator/device/BootPrograms.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/Shortcut.h"
#include "platform/ui/MessageNumbers.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {
    constexpr std::u16string_view startUpFolder = u"\\Windows\\StartUp";

    // HKEY_LOCAL_MACHINE "Software\Microsoft\Shell\Keys\40C1": "40" for the Windows key the
    // buttons send with, then the button's virtual key in upper-case hex.
    std::u16string buttonKey(std::uint8_t virtualKey)
    {
        // The high four bits pick the first digit and the low four the second: 0xC1 gives 12 and
        // 1, so "C1".
        constexpr char digits[] = "0123456789ABCDEF";
        return std::u16string(kv::shell::buttonAssignmentsKey) + u"\\40" + char16_t(digits[virtualKey >> 4])
            + char16_t(digits[virtualKey & 0xF]);
    }
} // namespace

ShellService::ShellService(
    DeviceContext& device, ProcessService& processes, WindowManager& windows, MessageService& messages)
    : device_(device)
    , processes_(processes)
    , windows_(windows)
    , messages_(messages)
{
    // Sets the registry path for the whole process, so it must come before the first registry
    // read, such as the one in takeButton. The absolute form keeps it valid if the working
    // directory changes.
    kv::kernel::setRegistryPath(
        std::filesystem::absolute(kv::emu::devicePaths::registry(device_.deviceDir)).string());
}

void ShellService::startBootPrograms()
{
    // Remembered so that a reset starts the boot programs again only on a device that was booted
    // with them.
    bootedWithPrograms_ = true;
    for (const std::u16string& program : kv::emu::bootPrograms()) {
        // An error code from one program does not keep the rest from being tried.
        std::uint32_t error = 0;
        processes_.start(program, {}, error);
    }
}

void ShellService::bootAfterReset()
{
    if (bootedWithPrograms_)
        startBootPrograms();
    // Start-up shortcuts run after every reset, with or without boot programs, and after them when
    // both apply.
    runStartUpShortcuts();
}

void ShellService::runStartUpShortcuts()
{
    std::u16string pattern(startUpFolder);
    pattern += u"\\*";
    for (const kv::kernel::FindEntry& entry : kv::kernel::findFiles(pattern)) {
        if (entry.attributes & kv::kernel::attributeDirectory)
            continue;
        const std::u16string path = std::u16string(startUpFolder) + u"\\" + entry.name;
        const auto target = kv::shell::readShortcut(path);
        if (!target) {
            device_.log.write(
                device_.clock.now(), "start-up item " + kv::kernel::toUtf8(path) + " is not a shortcut");
            continue;
        }
        const kv::shell::ShortcutTarget parts = kv::shell::splitShortcutTarget(*target);
        std::uint32_t error = 0;
        processes_.start(parts.program, parts.arguments, error);
    }
}

// True means the shell consumed the button, false that the caller still has it to deal with.
bool ShellService::takeButton(std::uint8_t virtualKey, bool up)
{
    if (virtualKey < kv::ui::key::app1 || virtualKey > kv::ui::key::app6)
        return false;
    const auto target
        = kv::shell::readRegistryString(kv::kernel::RegistryRoot::localMachine, buttonKey(virtualKey), u"");
    // A missing or empty assignment leaves the button to the caller.
    if (!target || target->empty())
        return false;
    // The release is consumed as well, so nobody receives a key-up whose key-down the shell took;
    // the program starts on the press.
    if (up)
        return true;
    const kv::shell::ShortcutTarget parts = kv::shell::splitShortcutTarget(*target);
    std::uint32_t error = 0;
    // A failed start is logged but the press still counts as taken, since the button is assigned.
    if (!processes_.start(parts.program, parts.arguments, error))
        device_.log.write(device_.clock.now(),
            "button program " + kv::kernel::toUtf8(parts.program) + " did not start (error "
                + std::to_string(error) + ")");
    return true;
}

Answer<ErrorReply> ShellService::handle(const Caller& caller, const RegisterTaskBar& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    // The task bar hears of every window, so only a window's own process may make it one.
    if (window->processId != caller.processId)
        return ErrorReply { errorAccessDenied };
    // A later registration replaces the earlier one, so one window at a time is the task bar.
    taskBar_ = request.window;
    return ErrorReply {};
}

void ShellService::windowActivated(const DeviceWindow& window)
{
    tellTaskBar(kv::shell::shellHookMessage, kv::shell::hookWindowActivated, window.id);
}

void ShellService::windowDestroyed(const DeviceWindow& window)
{
    // Cleared without a message, as the window that would receive it is the one going away.
    if (window.id == taskBar_) {
        taskBar_ = 0;
        return;
    }
    tellTaskBar(kv::shell::shellHookMessage, kv::shell::hookWindowDestroyed, window.id);
}

void ShellService::reminderDue(std::uint32_t notification)
{
    tellTaskBar(kv::shell::reminderDueMessage, notification, 0);
}

void ShellService::tellTaskBar(std::u16string_view message, std::uint32_t wParam, std::uint32_t lParam)
{
    const DeviceWindow* taskBar = windows_.windows().find(taskBar_);
    // The task bar is not told about its own window. Reminders pass 0 as lParam, so this test does
    // not hold them back.
    if (!taskBar || lParam == taskBar_)
        return;
    // The message number is looked up by name at each call, and a result of 0 means nothing is
    // sent.
    if (const std::uint32_t registered = messages_.registeredMessage(std::u16string(message)))
        messages_.notify(*taskBar, registered, wParam, lParam);
}

} // namespace kv::devd
