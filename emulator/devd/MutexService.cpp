/*
 * Runs mutex requests against the table and wakes the threads that became owners through them. The
 * table only lists those threads as grants; deliverGrants then answers their held waits. Release
 * and close do this after the caller's own reply, while the end of a thread or process has no
 * reply to wait for and does it at once.
 */
#include "emulator/devd/MutexService.h"

#include "emulator/devd/ProcessTable.h"

namespace kv::devd {

using namespace kv::ipc;

MutexService::MutexService(DeviceContext& device)
    : device_(device)
{
}

Answer<CreateMutexReply> MutexService::handle(const Caller& caller, const CreateMutex& request)
{
    const auto created
        = mutexes_.create(caller.processId, caller.threadId, request.mutexName, request.initialOwner);
    return CreateMutexReply { created.error, created.handle };
}

Answer<ErrorReply> MutexService::handle(const Caller& caller, const ReleaseMutex& request)
{
    std::vector<MutexTable::Grant> grants;
    const std::uint32_t error = mutexes_.release(caller.processId, caller.threadId, request.handle, grants);
    // The grants are copied into the step because the local list is gone when it runs.
    return Answer<ErrorReply>(ErrorReply { error }).andThen([this, grants] { deliverGrants(grants); });
}

Answer<ErrorReply> MutexService::handle(const Caller& caller, const CloseHandle& request)
{
    std::vector<MutexTable::Grant> grants;
    const std::uint32_t error = mutexes_.close(caller.processId, request.handle, grants);
    return Answer<ErrorReply>(ErrorReply { error }).andThen([this, grants] { deliverGrants(grants); });
}

void MutexService::threadEnded(DeviceThread& thread)
{
    std::vector<MutexTable::Grant> grants;
    mutexes_.threadEnded(thread.id, grants);
    deliverGrants(grants);
}

void MutexService::processEnded(DeviceProcess& process)
{
    std::vector<MutexTable::Grant> grants;
    mutexes_.processEnded(process.id, grants);
    deliverGrants(grants);
}

// The table has already made these threads owners, so a grant left undelivered would leave a mutex
// owned by a thread that is still parked.
void MutexService::deliverGrants(const std::vector<MutexTable::Grant>& grants)
{
    for (const auto& grant : grants)
        device_.held.reply(grant.threadId, WaitReply { grant.result, errorSuccess });
}

} // namespace kv::devd
