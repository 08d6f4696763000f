#pragma once

// Game input: one process at a time may hold it. While it does, the hardware buttons that no hot
// key takes go to that process (its foreground window, else its top-most one) as key messages,
// instead of to the focus window or the programs the shell assigns to them.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class WindowManager;

class GameInputService {
public:
    GameInputService(DeviceContext& device, WindowManager& windows);

    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::OpenGameInput& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::CloseGameInput& request);

    void processEnded(DeviceProcess& process);

    // The window a hardware button goes to while game input is held; 0 when nobody holds it or the
    // holder has no window.
    std::uint32_t buttonTarget() const;
    bool held() const { return holder_ != 0; }

private:
    DeviceContext& device_;
    WindowManager& windows_;
    std::uint32_t holder_ = 0; // process id
};

} // namespace kv::devd
