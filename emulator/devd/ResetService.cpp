/*
 * Restarts the device in a fixed order: end the programs, restore the factory state if the reset
 * is hard, turn the power on, boot the shell. A program's Reboot and the console's ResetDevice
 * both lead to reset(); they differ in where hard or soft comes from, the stored flag or the
 * request.
 */
#include "emulator/devd/ResetService.h"

#include "emulator/devd/BluetoothService.h"
#include "emulator/devd/NotificationService.h"
#include "emulator/devd/PowerService.h"
#include "emulator/devd/ProcessService.h"
#include "emulator/devd/ShellService.h"
#include "emulator/devd/SystemInfoService.h"
#include "emulator/devd/WakeupService.h"
#include "emulator/device/FactoryState.h"
#include "platform/kernel/TextConversion.h"

#include <poll.h>

namespace kv::devd {

using namespace kv::ipc;

ResetService::ResetService(DeviceContext& device, ProcessService& processes, PowerService& power,
    WakeupService& wakeups, NotificationService& notifications, BluetoothService& bluetooth,
    SystemInfoService& systemInfo, ShellService& shell)
    : device_(device)
    , processes_(processes)
    , power_(power)
    , wakeups_(wakeups)
    , notifications_(notifications)
    , bluetooth_(bluetooth)
    , systemInfo_(systemInfo)
    , shell_(shell)
{
}

Answer<EmptyReply> ResetService::handle(const Caller&, const SetCleanRebootFlag&)
{
    cleanReboot_ = true;
    return EmptyReply {};
}

Answer<EmptyReply> ResetService::handle(const Caller&, const Reboot&)
{
    // Never answered: the caller ends with every other process, after this request is done with.
    return Answer<EmptyReply>(held).andThen([this] {
        // Read before the call, because reset() clears the flag.
        const bool hard = cleanReboot_;
        if (const std::string failure = reset(hard); !failure.empty())
            device_.log.write(device_.clock.now(), "reset failed: " + failure);
    });
}

Answer<ControlDone> ResetService::handle(const Caller&, const ResetDevice& request)
{
    return ControlDone { reset(request.hard) };
}

std::string ResetService::reset(bool hard)
{
    // Cleared by soft resets too, so one request for a clean reboot never affects a later one.
    cleanReboot_ = false;
    device_.log.write(device_.clock.now(), std::string("reboot (") + (hard ? "hard" : "soft") + " reset)");
    // Comes first so that no killed program is still using the files or settings that a hard reset
    // replaces.
    endEveryProcess();
    std::string failure;
    if (hard) {
        // A failure is remembered, not acted on: the services still forget their data and the
        // device still boots.
        if (const auto factory = kv::emu::resetToFactoryState(device_.deviceDir); !factory)
            failure = factory.error();
        wakeups_.forgetAll();
        notifications_.forgetAll();
        bluetooth_.forgetSettings();
        systemInfo_.forgetSettings();
    }
    power_.turnOn();
    shell_.bootAfterReset();
    return failure;
}

// Signals every process before waiting for the first, so they end side by side. Adopted processes
// make kill() return false and are left out; waiting for one would have no end.
void ResetService::endEveryProcess()
{
    ProcessTable& table = processes_.table();
    std::vector<std::uint32_t> running;
    for (auto& [id, process] : table.processes())
        if (process.running && table.kill(process, 0))
            running.push_back(id);
    // A killed process ends at once; waiting for it here keeps the reset one step for everyone.
    for (std::uint32_t id : running) {
        DeviceProcess& process = *table.process(id);
        pollfd ended { process.pidfd.get(), POLLIN, 0 };
        // Waits without a time limit and starts again only when a host signal interrupts the poll.
        while (process.running && ::poll(&ended, 1, -1) < 0 && errno == EINTR) { }
        // Reaping comes before the event, since processEnded() sends the exit code that reap()
        // settles.
        if (table.reap(process))
            device_.events.processEnded(process);
    }
}

} // namespace kv::devd
