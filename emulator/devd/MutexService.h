#pragma once

// Mutexes of device programs: create, release and close, and the hand-on to waiting threads when
// an owner releases, ends or closes its last handle. Waits themselves go through TimeService.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/MutexTable.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class MutexService {
public:
    explicit MutexService(DeviceContext& device);

    Answer<kv::ipc::CreateMutexReply> handle(const Caller& caller, const kv::ipc::CreateMutex& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::ReleaseMutex& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::CloseHandle& request);

    void threadEnded(DeviceThread& thread);
    void processEnded(DeviceProcess& process);

    MutexTable& table() { return mutexes_; }

private:
    void deliverGrants(const std::vector<MutexTable::Grant>& grants);

    DeviceContext& device_;
    MutexTable mutexes_;
};

} // namespace kv::devd
