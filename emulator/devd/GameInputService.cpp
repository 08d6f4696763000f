/*
 * Lets one process at a time hold the game input and finds the window of that process that button
 * input should go to. The shared state is holder_, where 0 means nobody: opening sets it, closing
 * or the holder's end clears it, and buttonTarget reads it.
 */
#include "emulator/devd/GameInputService.h"

#include "emulator/devd/ProcessTable.h"
#include "emulator/devd/WindowManager.h"

namespace kv::devd {

using namespace kv::ipc;

GameInputService::GameInputService(DeviceContext& device, WindowManager& windows)
    : device_(device)
    , windows_(windows)
{
}

Answer<ErrorReply> GameInputService::handle(const Caller& caller, const OpenGameInput&)
{
    // The holder may open again and succeeds; only a different process is refused.
    if (holder_ != 0 && holder_ != caller.processId)
        return ErrorReply { errorAccessDenied };
    holder_ = caller.processId;
    device_.log.write(device_.clock.now(), "game input opened by process " + std::to_string(holder_));
    return ErrorReply {};
}

Answer<ErrorReply> GameInputService::handle(const Caller& caller, const CloseGameInput&)
{
    if (holder_ != caller.processId)
        return ErrorReply { errorInvalidParameter };
    holder_ = 0;
    device_.log.write(
        device_.clock.now(), "game input closed by process " + std::to_string(caller.processId));
    return ErrorReply {};
}

void GameInputService::processEnded(DeviceProcess& process)
{
    // Without this, an ended holder would keep every other process locked out.
    if (process.id == holder_)
        holder_ = 0;
}

std::uint32_t GameInputService::buttonTarget() const
{
    if (holder_ == 0)
        return 0;
    const WindowTable& windows = windows_.windows();
    // The foreground window wins if the holder owns it; otherwise the holder's first window in
    // stack() order is taken.
    if (const DeviceWindow* foreground = windows.find(windows.foreground());
        foreground && foreground->processId == holder_)
        return foreground->id;
    for (std::uint32_t id : windows.stack())
        if (const DeviceWindow* window = windows.find(id); window && window->processId == holder_)
            return id;
    return 0;
}

} // namespace kv::devd
