#pragma once

// Programs the system starts by itself: those registered for the wake-up event (started with
// "AppRunAfterWakeup" at every resume) and those registered for a time (started with
// "AppRunAtTime" then, waking a sleeping device first). Registrations belong to devd, not to the
// program that made them: they outlive it and survive a soft reset, not a hard one.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <map>
#include <string>
#include <vector>

namespace kv::devd {

class PowerService;
class ProcessService;

class WakeupService {
public:
    WakeupService(DeviceContext& device, ProcessService& processes, PowerService& power);

    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::RunAppAtEvent& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::RunAppAtTime& request);

    // The device has resumed: every program registered for the wake-up event starts.
    void deviceResumed();
    // A hard reset: every registration goes.
    void forgetAll();

private:
    struct Registration {
        std::u16string modulePath;
        std::uint32_t event = 0;
    };
    struct TimedRun {
        std::u16string modulePath;
        DeviceClock::TimerId timer = 0;
    };
    void start(const std::u16string& modulePath, std::u16string_view commandLine);
    void runAtTime(std::u16string key);

    DeviceContext& device_;
    ProcessService& processes_;
    PowerService& power_;
    std::vector<Registration> events_;
    std::map<std::u16string, TimedRun> timedRuns_; // by folded path
};

} // namespace kv::devd
