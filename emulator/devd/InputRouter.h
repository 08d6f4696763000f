#pragma once

// Input routing: taps go to the top-most visible window under the stylus, keys to hot keys first
// and then to the focus window, typed text to the focus window; programs register hot keys and
// make keyboard events of their own.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/HotKeyTable.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class GameInputService;
class MessageService;
class PowerService;
class ShellService;
class WindowManager;

class InputRouter {
public:
    InputRouter(DeviceContext& device, WindowManager& windows, MessageService& messages, PowerService& power,
        GameInputService& gameInput, ShellService& shell);

    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::RegisterHotKey& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::UnregisterHotKey& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::ReleaseFunctionKey& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::KeyEvent& request);

    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::Tap& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::StylusEvent& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::PressKey& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::TypeText& request);

    void windowDestroyed(const DeviceWindow& window);

private:
    void keyStroke(std::uint8_t virtualKey, bool up);

    DeviceContext& device_;
    WindowManager& windows_;
    MessageService& messages_;
    PowerService& power_;
    GameInputService& gameInput_;
    ShellService& shell_;
    HotKeyTable hotKeys_;
    std::uint32_t heldModifiers_ = 0;
    bool stylusDown_ = false;
    std::uint32_t stylusWindow_ = 0; // the window the stylus went down on, which keeps it; 0: none
};

} // namespace kv::devd
