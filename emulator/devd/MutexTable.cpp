/*
 * Tracks who owns each mutex and who queues for it, without blocking or waking anyone itself.
 * Handles lead to mutexes by id, and names lead to the same ids. A wait either gets its result at
 * once or joins the queue, and later calls that free the mutex add the next owner to the caller's
 * grants list, which the caller must deliver.
 */
#include "emulator/devd/MutexTable.h"

#include "platform/ipc/Protocol.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

MutexTable::Created MutexTable::create(
    std::uint32_t processId, std::uint32_t threadId, const std::u16string& name, bool initialOwner)
{
    Created created;
    std::uint32_t mutexId = 0;
    // An empty name is never looked up, so each unnamed request makes a new mutex.
    auto named = name.empty() ? byName_.end() : byName_.find(name);
    if (named != byName_.end()) {
        // The handheld ignores the initial-owner request for an existing mutex.
        mutexId = named->second;
        created.error = errorAlreadyExists;
    } else {
        mutexId = nextMutex_++;
        Mutex& mutex = mutexes_[mutexId];
        mutex.name = name;
        if (initialOwner) {
            mutex.ownerThread = threadId;
            mutex.recursion = 1;
        }
        if (!name.empty())
            byName_.emplace(name, mutexId);
    }
    // Every create opens a new handle, even to an existing mutex: two creates of one name give two
    // handles and a handleCount of 2, and both must be closed.
    ++mutexes_[mutexId].handleCount;
    created.handle = nextHandle_++;
    handles_.emplace(created.handle, Handle { processId, mutexId });
    return created;
}

MutexTable::Mutex* MutexTable::mutexOf(std::uint32_t processId, std::uint32_t handle)
{
    auto found = handles_.find(handle);
    // A handle is valid only for the process that created it; for others it counts as unknown.
    if (found == handles_.end() || found->second.processId != processId)
        return nullptr;
    return &mutexes_.at(found->second.mutexId);
}

void MutexTable::handOn(Mutex& mutex, std::vector<Grant>& grants)
{
    // Does nothing while the mutex is owned or nobody waits, so callers needn't check. Waiters are
    // served first come, first served.
    if (mutex.ownerThread != 0 || mutex.waiters.empty())
        return;
    const Waiter next = mutex.waiters.front();
    mutex.waiters.pop_front();
    mutex.ownerThread = next.threadId;
    mutex.recursion = 1;
    grants.push_back({ next.threadId, next.handle, mutex.abandoned ? waitAbandoned : waitObject0 });
    // Abandonment is reported to one new owner and then forgotten.
    mutex.abandoned = false;
}

std::uint32_t MutexTable::release(
    std::uint32_t processId, std::uint32_t threadId, std::uint32_t handle, std::vector<Grant>& grants)
{
    Mutex* mutex = mutexOf(processId, handle);
    if (!mutex)
        return errorInvalidHandle;
    if (mutex->ownerThread != threadId)
        return errorNotOwner;
    // A thread that took the mutex twice has recursion 2, so the first release only lowers it to 1
    // and the second one frees it.
    if (--mutex->recursion == 0) {
        mutex->ownerThread = 0;
        handOn(*mutex, grants);
    }
    return errorSuccess;
}

std::uint32_t MutexTable::close(std::uint32_t processId, std::uint32_t handle, std::vector<Grant>& grants)
{
    auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.processId != processId)
        return errorInvalidHandle;
    const std::uint32_t mutexId = found->second.mutexId;
    handles_.erase(found);
    Mutex& mutex = mutexes_.at(mutexId);
    // Waits through a handle that is now closed can never be answered by it.
    std::erase_if(mutex.waiters, [&](const Waiter& waiter) { return waiter.handle == handle; });
    if (--mutex.handleCount > 0) {
        handOn(mutex, grants);
        return errorSuccess;
    }
    // No waiter can be left here: each one came in through a handle, and closing that handle
    // removed it.
    if (!mutex.name.empty())
        byName_.erase(mutex.name);
    mutexes_.erase(mutexId);
    return errorSuccess;
}

MutexTable::WaitStart MutexTable::wait(std::uint32_t processId, std::uint32_t threadId, std::uint32_t handle)
{
    // A result left empty tells the caller that the thread was queued and must be held until a
    // grant names it.
    WaitStart start;
    Mutex* mutex = mutexOf(processId, handle);
    if (!mutex) {
        start.error = errorInvalidHandle;
        start.result = waitFailed;
        return start;
    }
    if (mutex->ownerThread == threadId) {
        ++mutex->recursion;
        start.result = waitObject0;
    } else if (mutex->ownerThread == 0) {
        mutex->ownerThread = threadId;
        mutex->recursion = 1;
        start.result = mutex->abandoned ? waitAbandoned : waitObject0;
        mutex->abandoned = false;
    } else {
        mutex->waiters.push_back({ threadId, handle });
    }
    return start;
}

void MutexTable::cancelWait(std::uint32_t threadId, std::uint32_t handle)
{
    auto found = handles_.find(handle);
    // A closed handle needs no work, as close has already removed its waiters.
    if (found == handles_.end())
        return;
    std::erase_if(mutexes_.at(found->second.mutexId).waiters,
        [&](const Waiter& waiter) { return waiter.threadId == threadId; });
}

void MutexTable::threadEnded(std::uint32_t threadId, std::vector<Grant>& grants)
{
    for (auto& [id, mutex] : mutexes_) {
        // Dropped before handOn, so an ended thread is never granted a mutex.
        std::erase_if(mutex.waiters, [&](const Waiter& waiter) { return waiter.threadId == threadId; });
        if (mutex.ownerThread == threadId) {
            mutex.ownerThread = 0;
            mutex.recursion = 0;
            // Set before handOn so that the next waiter gets waitAbandoned. Without a waiter the
            // flag stays for the next thread that takes the mutex.
            mutex.abandoned = true;
            handOn(mutex, grants);
        }
    }
}

void MutexTable::processEnded(std::uint32_t processId, std::vector<Grant>& grants)
{
    // Collected first because close erases from handles_, which would break a loop running over
    // it.
    std::vector<std::uint32_t> owned;
    for (const auto& [handle, entry] : handles_)
        if (entry.processId == processId)
            owned.push_back(handle);
    for (std::uint32_t handle : owned)
        close(processId, handle, grants);
}

} // namespace kv::devd
