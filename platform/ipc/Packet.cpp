/*
 * Writes and checks the fixed header that stands before a packet's payload. The vector form of
 * encodeHeader wraps the array form, so the layout is written in one place, and decodeHeader reads
 * the fields back in that same order before comparing them with what arrived. A change to a
 * field's order or size must be made on both sides and in headerSize.
 */
#include "platform/ipc/Packet.h"

#include "platform/ipc/WireCodec.h"

namespace kv::ipc {

void encodeHeader(const PacketHeader& header, std::uint8_t (&out)[headerSize])
{
    std::size_t offset = 0;
    const auto put = [&](std::uint32_t value, int size) {
        // Shifting puts the lowest byte first whatever the host's byte order: 0x1234 in two bytes
        // goes out as 34, 12.
        for (int i = 0; i < size; ++i)
            out[offset++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // The sizes must add up to headerSize, here 4 + 2 + 2 + 4 + 2 + 2 + 4 = 20, since put does not
    // check the end of the array.
    put(packetMagic, 4);
    put(header.messageId, 2);
    put(header.flags, 2);
    put(header.sequence, 4);
    put(header.descriptorCount, 2);
    put(0, 2);
    put(header.payloadLength, 4);
}

std::vector<std::uint8_t> encodeHeader(const PacketHeader& header)
{
    std::uint8_t bytes[headerSize];
    encodeHeader(header, bytes);
    return { bytes, bytes + headerSize };
}

HeaderCheck decodeHeader(std::span<const std::uint8_t> packet, std::size_t receivedDescriptors)
{
    HeaderCheck check;
    // Must come first: taking headerSize bytes from a shorter span is undefined, and the payload
    // subtraction below would wrap around.
    if (packet.size() < headerSize) {
        check.failure = "truncated header (" + std::to_string(packet.size()) + " bytes)";
        return check;
    }
    WireReader reader(packet.first(headerSize));
    std::uint32_t magic = 0;
    std::uint16_t reserved = 0;
    PacketHeader header;
    reader.get(magic);
    reader.get(header.messageId);
    reader.get(header.flags);
    reader.get(header.sequence);
    reader.get(header.descriptorCount);
    reader.get(reserved);
    reader.get(header.payloadLength);
    // The first mismatch decides the failure text, and the header is set only when all tests pass.
    // The payload length must match exactly: a 30-byte packet has to announce 10.
    if (magic != packetMagic)
        check.failure = "bad magic";
    else if (reserved != 0)
        check.failure = "reserved header bits set";
    else if (header.payloadLength != packet.size() - headerSize)
        check.failure = "payload length " + std::to_string(header.payloadLength) + " but "
            + std::to_string(packet.size() - headerSize) + " bytes arrived";
    else if (header.descriptorCount != receivedDescriptors)
        check.failure = "header announces " + std::to_string(header.descriptorCount) + " descriptors but "
            + std::to_string(receivedDescriptors) + " arrived";
    else
        check.header = header;
    return check;
}

} // namespace kv::ipc
