#pragma once

// Settling the device and moving its manual clock: advance and sync wait, one at a time, until
// every device thread is parked in devd (or has ended), then time jumps deadline by deadline. A
// real-time watchdog names the thread that never settles.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace kv::devd {

class ProcessService;

class Settler {
public:
    Settler(DeviceContext& device, ProcessService& processes, std::chrono::milliseconds timeout);

    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::AdvanceClock& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SyncDevice& request);

    // True when every device thread is parked or ended; else `busy` names one that is not.
    bool settled(std::string& busy);

    // Serves the waiting advance and sync requests as far as the device lets it.
    void tick();
    std::optional<int> loopTimeoutMs() const;
    void controlClientGone(std::uint64_t connection);
    void stopping();

private:
    struct TimeRequest {
        ReplyAddress address;
        std::uint64_t advanceBy = 0; // sync: 0
        std::optional<std::uint64_t> target; // fixed when the request reaches the front
        std::chrono::steady_clock::time_point progress;
    };

    DeviceContext& device_;
    ProcessService& processes_;
    std::chrono::milliseconds timeout_;
    std::deque<TimeRequest> requests_;
};

} // namespace kv::devd
