#pragma once

// Resets. A soft reset ends every process and boots again (the shell's part: boot programs and
// the shortcuts of `\Windows\StartUp` with their arguments); files, registry, wake-up registrations and
// notifications survive. A hard reset (a reboot after the clean-reboot flag, or the console's) also returns
// the object store and the registry to the factory state and forgets registrations, notifications and radio
// settings; the storage card survives. The device is on afterwards. The tick count goes on from where it was.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class BluetoothService;
class NotificationService;
class PowerService;
class ProcessService;
class ShellService;
class SystemInfoService;
class WakeupService;

class ResetService {
public:
    ResetService(DeviceContext& device, ProcessService& processes, PowerService& power,
        WakeupService& wakeups, NotificationService& notifications, BluetoothService& bluetooth,
        SystemInfoService& systemInfo, ShellService& shell);

    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::SetCleanRebootFlag& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::Reboot& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::ResetDevice& request);

private:
    // The reason when the device folder could not be reset; empty on success.
    std::string reset(bool hard);
    void endEveryProcess();

    DeviceContext& device_;
    ProcessService& processes_;
    PowerService& power_;
    WakeupService& wakeups_;
    NotificationService& notifications_;
    BluetoothService& bluetooth_;
    SystemInfoService& systemInfo_;
    ShellService& shell_;
    bool cleanReboot_ = false;
};

} // namespace kv::devd
