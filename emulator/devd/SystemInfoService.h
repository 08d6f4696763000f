#pragma once

// What the system tells programs about itself: the platform version (platform id 3, the major
// version of the profile's generation) and the work area, the screen less the task bar unless a
// program set another. Setting it with the announce flag tells every top-level window.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <optional>

namespace kv::devd {

class MessageService;
class ScreenService;
class WindowManager;

class SystemInfoService {
public:
    SystemInfoService(
        DeviceContext& device, ScreenService& screen, WindowManager& windows, MessageService& messages);

    Answer<kv::ipc::VersionReply> handle(const Caller& caller, const kv::ipc::GetVersion& request);
    Answer<kv::ipc::WorkAreaReply> handle(const Caller& caller, const kv::ipc::GetWorkArea& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetWorkArea& request);

    // A hard reset: the work area is the default again.
    void forgetSettings();

private:
    DeviceContext& device_;
    ScreenService& screen_;
    WindowManager& windows_;
    MessageService& messages_;
    std::uint32_t majorVersion_ = 5;
    std::optional<kv::ipc::WireRect> workArea_;
};

} // namespace kv::devd
