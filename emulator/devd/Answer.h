#pragma once

// What a request handler gives back: its request's reply (with a descriptor when the reply
// carries one), "held" when the reply comes later, or a refusal that disconnects the client.

#include "platform/ipc/UniqueFd.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace kv::devd {

// The reply comes later, from whoever can answer (a time-out, a message, an ended process).
struct Held { };
inline constexpr Held held {};

// The client broke the protocol; it is disconnected with this one-line reason.
struct Refusal {
    std::string reason;
};

template<typename Reply> class Answer {
public:
    Answer(Reply reply)
        : reply_(std::move(reply))
    {
    }
    Answer(Reply reply, kv::ipc::UniqueFd descriptor)
        : reply_(std::move(reply))
        , descriptor_(std::move(descriptor))
    {
    }
    Answer(Held) { }
    Answer(Refusal refusal)
        : refusal_(std::move(refusal.reason))
    {
    }

    // Work that must wait until the reply is on its way (waking another thread after this one's
    // answer, so that devd does not wait for the CPU before it can park this one).
    Answer andThen(std::function<void()> next) &&
    {
        followUp_ = std::move(next);
        return std::move(*this);
    }

    const std::optional<Reply>& reply() const { return reply_; }
    const kv::ipc::UniqueFd& descriptor() const { return descriptor_; }
    const std::optional<std::string>& refusal() const { return refusal_; }
    void runFollowUp() const
    {
        if (followUp_)
            followUp_();
    }

private:
    std::optional<Reply> reply_;
    kv::ipc::UniqueFd descriptor_;
    std::optional<std::string> refusal_;
    std::function<void()> followUp_;
};

} // namespace kv::devd
