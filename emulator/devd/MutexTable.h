#pragma once

// Named and unnamed mutexes with the handheld's semantics: owned by a thread, recursive,
// abandoned when the owning thread ends, and gone when the last handle to them is closed
// (handles are closed for a process when it ends). Names compare exactly, as object names do.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::devd {

class MutexTable {
public:
    struct Created {
        std::uint32_t error = 0; // 183 when the name already existed (the handle is still good)
        std::uint32_t handle = 0;
    };
    // A waiting thread that now owns a mutex; result is wait-object-0 or wait-abandoned.
    struct Grant {
        std::uint32_t threadId = 0;
        std::uint32_t handle = 0;
        std::uint32_t result = 0;
    };
    // What a wait gets at once: a result, or nothing when the thread must queue.
    struct WaitStart {
        std::uint32_t error = 0;
        std::optional<std::uint32_t> result;
    };

    Created create(
        std::uint32_t processId, std::uint32_t threadId, const std::u16string& name, bool initialOwner);
    std::uint32_t release(
        std::uint32_t processId, std::uint32_t threadId, std::uint32_t handle, std::vector<Grant>& grants);
    std::uint32_t close(std::uint32_t processId, std::uint32_t handle, std::vector<Grant>& grants);
    WaitStart wait(std::uint32_t processId, std::uint32_t threadId, std::uint32_t handle);
    void cancelWait(std::uint32_t threadId, std::uint32_t handle);

    void threadEnded(std::uint32_t threadId, std::vector<Grant>& grants);
    void processEnded(std::uint32_t processId, std::vector<Grant>& grants);

    bool exists(const std::u16string& name) const { return byName_.count(name) != 0; }
    std::size_t mutexCount() const { return mutexes_.size(); }

private:
    struct Waiter {
        std::uint32_t threadId = 0;
        std::uint32_t handle = 0;
    };
    struct Mutex {
        std::u16string name;
        std::uint32_t ownerThread = 0;
        std::uint32_t recursion = 0;
        bool abandoned = false;
        std::uint32_t handleCount = 0;
        std::deque<Waiter> waiters;
    };
    struct Handle {
        std::uint32_t processId = 0;
        std::uint32_t mutexId = 0;
    };

    Mutex* mutexOf(std::uint32_t processId, std::uint32_t handle);
    void handOn(Mutex& mutex, std::vector<Grant>& grants);

    std::uint32_t nextMutex_ = 1;
    std::uint32_t nextHandle_ = 0x100;
    std::map<std::uint32_t, Mutex> mutexes_;
    std::map<std::u16string, std::uint32_t> byName_;
    std::map<std::uint32_t, Handle> handles_;
};

} // namespace kv::devd
