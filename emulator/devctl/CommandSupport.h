#pragma once

// Steps that many devctl commands share: reaching the device and turning control results
// into command outcomes.

#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/CommandTable.h"

#include <memory>
#include <string>

namespace kv::emu::devctl {

// The running device of the invocation, or the reason it cannot be reached.
ControlResult<std::unique_ptr<DeviceControl>> connectDevice(const Invocation& invocation);

// Fails unless the invocation's folder holds a device (its device.json); files and the registry
// are reached directly, with or without devd running.
ControlStatus requireDeviceFolder(const Invocation& invocation);

template<typename T> Outcome failureOf(const ControlResult<T>& result)
{
    return Outcome::failure(result.error());
}

// A reply of one record, printed as its fields unless `text` is given.
Reply recordReply(JsonRecord record, std::optional<std::string> text = std::nullopt);

} // namespace kv::emu::devctl
