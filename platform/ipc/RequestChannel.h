#pragma once

// The client end of one connection: sends a request and blocks for its reply. Used by the
// device programs' platform layer (one per thread) and by the control client.

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/SeqPacketSocket.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kv::ipc {

// How many descriptors a reply may carry: none unless its type says so.
template<typename Reply> constexpr std::size_t replyDescriptorCount()
{
    if constexpr (requires { Reply::descriptorCount; })
        return Reply::descriptorCount;
    else
        return 0;
}

class RequestChannel {
public:
    explicit RequestChannel(SeqPacketSocket socket)
        : socket_(std::move(socket))
    {
    }

    static std::optional<RequestChannel> connect(const std::filesystem::path& path);

    // nullopt when devd is gone or answered with something that is not this request's reply;
    // the channel is then closed, since the conversation can no longer be trusted.
    template<typename Request> std::optional<typename Request::Reply> call(const Request& request)
    {
        if (!socket_.valid())
            return std::nullopt;
        const std::uint32_t sequence = ++lastSequence_;
        encodePayload(request, requestBuffer_);
        PacketHeader header;
        header.messageId = Request::id;
        header.sequence = sequence;
        header.payloadLength = static_cast<std::uint32_t>(requestBuffer_.size());
        if (!socket_.send(header, requestBuffer_))
            return giveUp("cannot send");
        Received received = socket_.receive();
        if (received.status != ReceiveStatus::packet)
            return giveUp(
                received.status == ReceiveStatus::closed ? "device closed the connection" : received.failure);
        const PacketHeader& reply = received.packet.header;
        if (reply.messageId != (Request::id | replyBit) || reply.sequence != sequence
            || received.packet.descriptors.size() > replyDescriptorCount<typename Request::Reply>())
            return giveUp("reply does not match the request");
        descriptors_ = std::move(received.packet.descriptors);
        std::string failure;
        auto decoded = decodePayload<typename Request::Reply>(received.packet.payload, failure);
        if (!decoded)
            return giveUp(failure);
        return decoded;
    }

    // The descriptors that came with the last reply (a reply type that declares it carries some).
    std::vector<UniqueFd> takeDescriptors() { return std::move(descriptors_); }

    bool connected() const { return socket_.valid(); }
    const std::string& failure() const { return failure_; }
    const SeqPacketSocket& socket() const { return socket_; }

private:
    std::nullopt_t giveUp(std::string reason);

    SeqPacketSocket socket_;
    std::uint32_t lastSequence_ = 0;
    std::string failure_;
    std::vector<UniqueFd> descriptors_;
    // Kept between calls so that encoding a request allocates nothing once it has grown.
    std::vector<std::uint8_t> requestBuffer_;
};

} // namespace kv::ipc
