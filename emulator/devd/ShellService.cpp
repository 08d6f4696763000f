#include "emulator/devd/ShellService.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/devd/MessageService.h"
#include "emulator/devd/ProcessService.h"
#include "emulator/devd/WindowManager.h"
#include "emulator/device/BootPrograms.h"
#include "platform/kernel/Registry.h"
#include "platform/shell/ShellWindows.h"

namespace kv::devd {

using namespace kv::ipc;

ShellService::ShellService(
    DeviceContext& device, ProcessService& processes, WindowManager& windows, MessageService& messages)
    : device_(device)
    , processes_(processes)
    , windows_(windows)
    , messages_(messages)
{
}

void ShellService::startBootPrograms()
{
    kv::kernel::setRegistryPath(
        std::filesystem::absolute(kv::emu::devicePaths::registry(device_.deviceDir)).string());
    for (const std::u16string& program : kv::emu::bootPrograms()) {
        std::uint32_t error = 0;
        processes_.start(program, {}, error);
    }
}

Answer<ErrorReply> ShellService::handle(const Caller& caller, const RegisterTaskBar& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    // The task bar hears of every window, so only a window's own process may make it one.
    if (window->processId != caller.processId)
        return ErrorReply { errorAccessDenied };
    taskBar_ = request.window;
    return ErrorReply {};
}

void ShellService::windowActivated(const DeviceWindow& window)
{
    tellTaskBar(kv::shell::shellHookMessage, kv::shell::hookWindowActivated, window.id);
}

void ShellService::windowDestroyed(const DeviceWindow& window)
{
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
    if (!taskBar || lParam == taskBar_)
        return;
    if (const std::uint32_t registered = messages_.registeredMessage(std::u16string(message)))
        messages_.notify(*taskBar, registered, wParam, lParam);
}

} // namespace kv::devd
