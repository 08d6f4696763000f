#pragma once

// The requests of device threads whose reply waits: for time, for an object, for a message or for
// the answer to a send. A thread has at most one; answering it takes it off the list.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/MessageQueue.h"
#include "emulator/devd/Responder.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace kv::devd {

struct HeldRequest {
    ReplyAddress address;
    std::optional<DeviceClock::TimerId> timer;
    kv::ipc::WaitObjectKind kind {}; // wait for object
    std::uint32_t objectId = 0;
    MessageFilter filter; // get message
    std::uint32_t sendId = 0; // send message, await send result, update window
};

class HeldRequests {
public:
    HeldRequests(DeviceClock& clock, Responder& responder);

    // Holds the caller's request. With a time-out, onTimeout(threadId) runs after that much device
    // time if nothing answered first; it must answer.
    Held hold(const Caller& caller, HeldRequest details = {}, std::optional<std::uint32_t> timeoutMs = {},
        std::function<void(std::uint32_t)> onTimeout = {});
    HeldRequest* find(std::uint32_t threadId);
    bool holds(std::uint32_t threadId) const { return held_.count(threadId) != 0; }
    const std::map<std::uint32_t, HeldRequest>& all() const { return held_; }

    // Answers the thread's held request, if it has one.
    template<typename Reply>
    void reply(std::uint32_t threadId, const Reply& reply, std::span<const int> descriptors = {})
    {
        if (const auto address = take(threadId))
            responder_.reply(*address, reply, descriptors);
    }
    // Forgets a thread's held request unanswered: the thread is gone.
    void drop(std::uint32_t threadId) { take(threadId); }

private:
    std::optional<ReplyAddress> take(std::uint32_t threadId);

    DeviceClock& clock_;
    Responder& responder_;
    std::map<std::uint32_t, HeldRequest> held_; // by thread id
};

} // namespace kv::devd
