#pragma once

// The device's status for control clients: profile, clock and running programs.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class ProcessService;

class StatusService {
public:
    StatusService(DeviceContext& device, ProcessService& processes);

    Answer<kv::ipc::StatusReply> handle(const Caller& caller, const kv::ipc::QueryStatus& request);

private:
    DeviceContext& device_;
    ProcessService& processes_;
};

} // namespace kv::devd
