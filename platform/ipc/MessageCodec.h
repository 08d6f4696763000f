#pragma once

// Turns declared messages into packets and back, and routes a received request to the
// handler overload for its type. Everything here is derived from the declarations in Protocol.h.

#include "platform/ipc/Packet.h"
#include "platform/ipc/WireCodec.h"

#include <optional>
#include <string>

namespace kv::ipc {

// One direction of the protocol: the requests a socket accepts.
template<typename... Messages> struct MessageList {
};

// Ids must be unique within a direction and leave the reply bit clear, or dispatch would route a
// packet to the wrong handler. Protocol.h checks each list with it where the list is declared.
template<typename... Requests> constexpr bool idsUnique(MessageList<Requests...>)
{
    const std::uint16_t ids[] = { Requests::id... };
    for (std::size_t i = 0; i < sizeof...(Requests); ++i) {
        if (ids[i] & replyBit)
            return false;
        for (std::size_t j = i + 1; j < sizeof...(Requests); ++j)
            if (ids[i] == ids[j])
                return false;
    }
    return true;
}

template<typename Message> std::vector<std::uint8_t> encodePayload(const Message& message)
{
    WireWriter writer;
    writer.put(message);
    return writer.take();
}

// The same into `buffer`, emptied first with its capacity kept: a caller that keeps one buffer
// for every message allocates nothing per message once the buffer has grown.
template<typename Message> void encodePayload(const Message& message, std::vector<std::uint8_t>& buffer)
{
    buffer.clear();
    WireWriter writer(std::move(buffer));
    writer.put(message);
    buffer = writer.take();
}

// Decodes a payload that must hold exactly one Message; the failure says why not.
template<typename Message>
std::optional<Message> decodePayload(std::span<const std::uint8_t> payload, std::string& failure)
{
    Message message {};
    WireReader reader(payload);
    reader.get(message);
    if (!reader.finished()) {
        failure = reader.failure().empty() ? "trailing bytes" : reader.failure();
        return std::nullopt;
    }
    return message;
}

// What dispatch found wrong with a packet, as a one-line reason; empty when it was handled.
struct DispatchOutcome {
    std::string failure;
    bool handled() const { return failure.empty(); }
};

template<typename List> struct Dispatcher;

// Calls handler(request, header) with the decoded request whose id the header names. Unknown ids,
// descriptor counts the message does not carry and undecodable payloads are refused.
template<typename... Requests> struct Dispatcher<MessageList<Requests...>> {
    template<typename Handler> static DispatchOutcome dispatch(const Packet& packet, Handler&& handler)
    {
        DispatchOutcome outcome;
        const bool known = (tryOne<Requests>(packet, handler, outcome) || ...);
        if (!known)
            outcome.failure = "unknown message id " + std::to_string(packet.header.messageId);
        return outcome;
    }

    // The name of a request id, for log lines.
    static const char* nameOf(std::uint16_t id)
    {
        const char* found = "unknown";
        ((Requests::id == id ? (found = Requests::name, true) : false) || ...);
        return found;
    }

private:
    template<typename Request, typename Handler>
    static bool tryOne(const Packet& packet, Handler& handler, DispatchOutcome& outcome)
    {
        if (packet.header.messageId != Request::id)
            return false;
        if (packet.descriptors.size() != Request::descriptorCount) {
            outcome.failure = std::string(Request::name) + ": expected "
                + std::to_string(Request::descriptorCount) + " descriptors, got "
                + std::to_string(packet.descriptors.size());
            return true;
        }
        std::string failure;
        auto request = decodePayload<Request>(packet.payload, failure);
        if (!request) {
            outcome.failure = std::string(Request::name) + ": " + failure;
            return true;
        }
        handler(*request, packet.header);
        return true;
    }
};

} // namespace kv::ipc
