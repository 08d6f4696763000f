/*
 * Encodes a reply and sends it to a client under the id and sequence of the request it answers.
 * The other two templates only find the right connection and then call send: replyToThread takes
 * the thread's entry out of heldRequests_, while replyToControl works from the HeldControl it is
 * given. Both drop the reply when the connection is gone.
 */
#pragma once

// How DeviceDaemon sends replies, shared by the files that implement it.

#include "emulator/devd/DeviceDaemon.h"
#include "platform/ipc/MessageCodec.h"

namespace kv::devd {

template<typename Reply>
void DeviceDaemon::send(Connection& connection, std::uint16_t requestId, std::uint32_t sequence,
    const Reply& reply, std::span<const int> descriptors)
{
    if (connection.closing)
        return;
    const auto payload = kv::ipc::encodePayload(reply);
    kv::ipc::PacketHeader header;
    header.messageId = static_cast<std::uint16_t>(requestId | kv::ipc::replyBit);
    header.sequence = sequence;
    header.payloadLength = static_cast<std::uint32_t>(payload.size());
    header.descriptorCount = static_cast<std::uint16_t>(descriptors.size());
    // A client that does not read its replies is not waited for.
    if (!connection.socket.send(header, payload, descriptors))
        misbehaved(connection, "does not take its replies");
}

template<typename Reply> void DeviceDaemon::replyToThread(std::uint32_t threadId, const Reply& reply)
{
    auto held = heldRequests_.find(threadId);
    if (held == heldRequests_.end())
        return;
    const HeldRequest request = held->second;
    // Copied and erased before sending, so a held request is answered at most once; a later call
    // for the same thread finds nothing and returns.
    heldRequests_.erase(held);
    if (request.timer)
        clock_.cancel(*request.timer);
    DeviceThread* thread = processes_->thread(threadId);
    if (!thread || thread->state != DeviceThread::State::connected)
        return;
    if (Connection* target = connection(thread->connection))
        send(*target, request.requestId, request.sequence, reply);
}

template<typename Reply> void DeviceDaemon::replyToControl(const HeldControl& held, const Reply& reply)
{
    if (Connection* target = connection(held.connection))
        send(*target, held.requestId, held.sequence, reply);
}

} // namespace kv::devd
