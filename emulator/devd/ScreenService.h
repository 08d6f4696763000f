#pragma once

// The screen: its size and resolution from the profile, rotation, the windows' shared surfaces
// and the composed picture that screenshots and programs' screen reads see.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/DeviceScreen.h"
#include "emulator/devd/SurfaceStore.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class MessageService;
class WindowManager;

class ScreenService {
public:
    ScreenService(DeviceContext& device, WindowManager& windows, MessageService& messages);

    Answer<kv::ipc::ScreenReply> handle(const Caller& caller, const kv::ipc::GetScreen& request);
    Answer<kv::ipc::SurfaceReply> handle(const Caller& caller, const kv::ipc::MapSurface& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::ReportDamage& request);
    Answer<kv::ipc::SurfaceReply> handle(const Caller& caller, const kv::ipc::ReadScreen& request);
    Answer<kv::ipc::ScreenSizeReply> handle(const Caller& caller, const kv::ipc::Rotate& request);

    void windowDestroyed(const DeviceWindow& window);

    SurfaceStore& surfaces() { return surfaces_; }
    const DeviceScreen& screen() const { return screen_; }
    // How many damage reports programs made: each may have changed the composed screen.
    std::uint64_t damageReports() const { return damageReports_; }
    // While the display is dark (the device is off or awake unattended) screenshots are black.
    void setDisplayLit(bool lit) { displayLit_ = lit; }
    bool displayLit() const { return displayLit_; }

private:
    DeviceContext& device_;
    WindowManager& windows_;
    MessageService& messages_;
    DeviceScreen screen_;
    SurfaceStore surfaces_;
    std::uint64_t damageReports_ = 0;
    bool displayLit_ = true;
};

} // namespace kv::devd
