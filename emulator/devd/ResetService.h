#pragma once

// Resets. A soft reset ends every process and starts the shortcuts of `\Windows\StartUp` with
// their arguments; files, registry, wake-up registrations and notifications survive. A hard reset
// (a reboot after the clean-reboot flag, or the console's) also returns the object store and the
// registry to the factory state and forgets registrations, notifications and radio settings; the
// storage card survives. The device is on afterwards. The tick count goes on from where it was.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class BluetoothService;
class NotificationService;
class PowerService;
class ProcessService;
class SystemInfoService;
class WakeupService;

class ResetService {
public:
    ResetService(DeviceContext& device, ProcessService& processes, PowerService& power,
        WakeupService& wakeups, NotificationService& notifications, BluetoothService& bluetooth,
        SystemInfoService& systemInfo);

    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::SetCleanRebootFlag& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::Reboot& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::ResetDevice& request);

private:
    // The reason when the device folder could not be reset; empty on success.
    std::string reset(bool hard);
    void endEveryProcess();
    void runStartUpShortcuts();

    DeviceContext& device_;
    ProcessService& processes_;
    PowerService& power_;
    WakeupService& wakeups_;
    NotificationService& notifications_;
    BluetoothService& bluetooth_;
    SystemInfoService& systemInfo_;
    bool cleanReboot_ = false;
};

} // namespace kv::devd
