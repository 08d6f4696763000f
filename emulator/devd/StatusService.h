#pragma once

// The device's status for control clients: profile, clock, running programs, power and memory.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class PowerService;
class ProcessService;

class StatusService {
public:
    StatusService(DeviceContext& device, ProcessService& processes, PowerService& power);

    Answer<kv::ipc::StatusReply> handle(const Caller& caller, const kv::ipc::QueryStatus& request);

private:
    DeviceContext& device_;
    ProcessService& processes_;
    PowerService& power_;
};

} // namespace kv::devd
