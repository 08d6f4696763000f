#pragma once

// The window manager: devd's top-level windows and their policy. It creates, finds, places,
// shows, hides and destroys windows, keeps the z-order, the foreground and the focus, decides
// which window is activated next, and keeps the update regions that make paint messages.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/WindowTable.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class MessageService;
class ScreenService;

class WindowManager {
public:
    WindowManager(DeviceContext& device, MessageService& messages, ScreenService& screen);

    Answer<kv::ipc::WindowReply> handle(const Caller& caller, const kv::ipc::CreateWindow& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::DestroyWindow& request);
    Answer<kv::ipc::WindowReply> handle(const Caller& caller, const kv::ipc::FindWindow& request);
    Answer<kv::ipc::WindowReply> handle(const Caller& caller, const kv::ipc::GetRelatedWindow& request);
    Answer<kv::ipc::WindowInfoReply> handle(const Caller& caller, const kv::ipc::GetWindowInfo& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::SetWindowPos& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::ShowWindow& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::SetForegroundWindow& request);
    Answer<kv::ipc::WindowReply> handle(const Caller& caller, const kv::ipc::GetForegroundWindow& request);
    Answer<kv::ipc::WindowReply> handle(const Caller& caller, const kv::ipc::SetParentWindow& request);
    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::SetWindowLong& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetWindowText& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::InvalidateWindow& request);
    Answer<kv::ipc::PaintReply> handle(const Caller& caller, const kv::ipc::TakeUpdate& request);
    Answer<kv::ipc::WindowListReply> handle(const Caller& caller, const kv::ipc::ListWindows& request);

    // Makes a top-level window the foreground one, raised within its band, and tells both windows.
    void activate(std::uint32_t window, std::uint32_t how = 1 /* active */);
    // Deactivates the window first when it is the foreground one; tellOwner: the owner thread is
    // sent the destroy message (the window is ended by another thread).
    void destroy(std::uint32_t window, bool tellOwner);

    void threadEnded(DeviceThread& thread);

    WindowTable& windows() { return windows_; }
    const WindowTable& windows() const { return windows_; }

private:
    // The foreground window goes (hidden, destroyed, made a child): the next window is activated.
    void foregroundLeaves(std::uint32_t window);
    // Its owner when that can take it, else the top visible, enabled top-level window; 0: none.
    std::uint32_t nextToActivate(std::uint32_t leaving) const;
    // The whole window needs painting.
    void invalidateAll(DeviceWindow& window);

    DeviceContext& device_;
    MessageService& messages_;
    ScreenService& screen_;
    WindowTable windows_;
};

} // namespace kv::devd
