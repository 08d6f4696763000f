#pragma once

// Steps that many devctl commands share: reaching the device and turning control results
// into command outcomes.

#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/CommandTable.h"

#include <functional>
#include <string>

namespace kv::emu::devctl {

// Runs `action` on the invocation's running device, or fails with the reason it cannot be reached.
Outcome onDevice(const Invocation& invocation, const std::function<Outcome(DeviceControl&)>& action);

// Fails unless the invocation's folder holds a device (its device.json); files and the registry
// are reached directly, with or without devd running.
ControlStatus requireDeviceFolder(const Invocation& invocation);
// The same, then device paths resolve in that folder's root and card, for commands that reach
// device files from the host.
ControlStatus useDeviceRoots(const Invocation& invocation);

template<typename T> Outcome failureOf(const ControlResult<T>& result)
{
    return Outcome::failure(result.error());
}

// Success without output, or the device's reason.
Outcome doneOr(const ControlStatus& status);

// A reply of one record, printed as its fields unless `text` is given.
Reply recordReply(JsonRecord record, std::optional<std::string> text = std::nullopt);

} // namespace kv::emu::devctl
