#pragma once

// How services answer: a reply goes to the connection and sequence of the request it answers.
// DeviceDaemon implements the sending; services only see this typed face of it.

#include "platform/ipc/MessageCodec.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::devd {

// Where the reply to one request goes.
struct ReplyAddress {
    std::uint64_t connection = 0;
    std::uint16_t requestId = 0;
    std::uint32_t sequence = 0;
};

// Who asked: the request's reply address and, on the device socket, the calling device thread.
struct Caller {
    ReplyAddress address;
    std::uint32_t processId = 0; // 0 on the control socket
    std::uint32_t threadId = 0;
};

class Responder {
public:
    virtual ~Responder() = default;

    template<typename Reply>
    void reply(const ReplyAddress& to, const Reply& reply, std::span<const int> descriptors = {})
    {
        // Encoded into one buffer kept for every reply, so answering allocates nothing. Taken out
        // while in use: a reply sent from inside deliver would then encode into a buffer of its own.
        std::vector<std::uint8_t> payload = std::move(payloadBuffer_);
        kv::ipc::encodePayload(reply, payload);
        deliver(to, payload, descriptors);
        payloadBuffer_ = std::move(payload);
    }
    // Closes a connection after the current event; a reason is logged as misbehaviour.
    virtual void disconnect(std::uint64_t connection, const std::string& reason = {}) = 0;

protected:
    virtual void deliver(
        const ReplyAddress& to, std::span<const std::uint8_t> payload, std::span<const int> descriptors)
        = 0;

private:
    std::vector<std::uint8_t> payloadBuffer_;
};

} // namespace kv::devd
