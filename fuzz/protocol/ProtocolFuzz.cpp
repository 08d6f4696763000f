// Feeds arbitrary bytes to what devd does with a received packet: the header check, then
// dispatch and payload decoding for both sockets' request lists. The first byte picks the
// descriptor count the packet claims to have arrived with.

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t descriptors = data[0] % 3;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const kv::ipc::HeaderCheck check = kv::ipc::decodeHeader(bytes, descriptors);
    if (!check.header)
        return 0;
    kv::ipc::Packet packet;
    packet.header = *check.header;
    packet.payload.assign(bytes.begin() + kv::ipc::headerSize, bytes.end());
    // Descriptor slots stay empty: only their count matters to the checks.
    packet.descriptors.resize(descriptors);
    auto ignore = [](const auto&, const kv::ipc::PacketHeader&) {};
    kv::ipc::Dispatcher<kv::ipc::DeviceRequests>::dispatch(packet, ignore);
    kv::ipc::Dispatcher<kv::ipc::ControlRequests>::dispatch(packet, ignore);
    return 0;
}
