#pragma once

// What every service of devd shares: the device folder, the clock, the event log, the way to
// answer requests, the held requests of device threads and the events all services hear of.

#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/EventLog.h"
#include "emulator/devd/HeldRequests.h"
#include "emulator/devd/ProcessTable.h"
#include "emulator/devd/Responder.h"
#include "emulator/devd/WindowTable.h"
#include "emulator/device/DeviceProfile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace kv::devd {

// Changes that concern several services. DeviceServices hands each to every service that has a
// member function of the same name, in the order the services are listed there.
class DeviceEvents {
public:
    virtual ~DeviceEvents() = default;
    virtual void processStarted(DeviceProcess& process) = 0;
    // After the thread's held request is dropped; the thread is marked ended.
    virtual void threadEnded(DeviceThread& thread) = 0;
    // After every thread of the process has ended.
    virtual void processEnded(DeviceProcess& process) = 0;
    // Before the window leaves the window table.
    virtual void windowDestroyed(const DeviceWindow& window) = 0;
    // After the window became the foreground window and was told so.
    virtual void windowActivated(const DeviceWindow& window) = 0;
};

struct DeviceContext {
    std::filesystem::path deviceDir;
    // Read once at start: it never changes while devd serves the folder, and requests must not
    // pay for reading it. Absent when the folder has none (in-process drivers).
    std::optional<kv::emu::DeviceProfile> profile;
    DeviceClock& clock;
    EventLog& log;
    Responder& responder;
    HeldRequests& held;
    DeviceEvents& events;
};

} // namespace kv::devd
