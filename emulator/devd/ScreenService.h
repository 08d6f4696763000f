#pragma once

// The screen: its size and resolution from the profile, rotation, the windows' shared surfaces
// and the composed picture that screenshots and programs' screen reads see. A program's screen
// read waits until the other programs have finished drawing (for a short real time at most), so
// it never catches a window half-painted.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/DeviceScreen.h"
#include "emulator/devd/SurfaceStore.h"
#include "platform/ipc/Protocol.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::devd {

class MessageService;
class Settler;
class WindowManager;

class ScreenService {
public:
    ScreenService(DeviceContext& device, WindowManager& windows, MessageService& messages, Settler& settler);

    Answer<kv::ipc::ScreenReply> handle(const Caller& caller, const kv::ipc::GetScreen& request);
    Answer<kv::ipc::SurfaceReply> handle(const Caller& caller, const kv::ipc::MapSurface& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::ReportDamage& request);
    Answer<kv::ipc::SurfaceReply> handle(const Caller& caller, const kv::ipc::ReadScreen& request);
    Answer<kv::ipc::ScreenSizeReply> handle(const Caller& caller, const kv::ipc::Rotate& request);

    void windowDestroyed(const DeviceWindow& window);
    // Answers the waiting screen reads once the device has settled or their wait is up.
    void tick();
    std::optional<int> loopTimeoutMs() const;

    SurfaceStore& surfaces() { return surfaces_; }
    const DeviceScreen& screen() const { return screen_; }
    // How many damage reports programs made: each may have changed the composed screen.
    std::uint64_t damageReports() const { return damageReports_; }
    // While the display is dark (the device is off or awake unattended) screenshots are black.
    void setDisplayLit(bool lit) { displayLit_ = lit; }
    bool displayLit() const { return displayLit_; }

private:
    struct PendingRead {
        std::uint32_t threadId = 0;
        std::chrono::steady_clock::time_point since;
    };

    // The composed screen in a surface of its own, black while the display is dark.
    Answer<kv::ipc::SurfaceReply> composedCopy() const;

    DeviceContext& device_;
    WindowManager& windows_;
    MessageService& messages_;
    Settler& settler_;
    DeviceScreen screen_;
    std::vector<PendingRead> pendingReads_;
    SurfaceStore surfaces_;
    std::uint64_t damageReports_ = 0;
    bool displayLit_ = true;
};

} // namespace kv::devd
