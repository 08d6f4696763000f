#pragma once

// The device clock as programs and control clients see it: reading the time, sleeping, setting
// local time, and waiting on processes, threads and mutexes with a time-out.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class ProcessService;
class MutexService;

class TimeService {
public:
    TimeService(DeviceContext& device, ProcessService& processes, MutexService& mutexes);

    Answer<kv::ipc::TimeReply> handle(const Caller& caller, const kv::ipc::GetTime& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::Sleep& request);
    Answer<kv::ipc::WaitReply> handle(const Caller& caller, const kv::ipc::WaitForObject& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetLocalTime& request);

    void threadEnded(DeviceThread& thread);
    void processEnded(DeviceProcess& process);

private:
    Held holdWait(const Caller& caller, kv::ipc::WaitObjectKind kind, std::uint32_t objectId,
        std::optional<std::uint32_t> timeoutMs);
    void wakeWaitersOn(kv::ipc::WaitObjectKind kind, std::uint32_t objectId);

    DeviceContext& device_;
    ProcessService& processes_;
    MutexService& mutexes_;
};

} // namespace kv::devd
