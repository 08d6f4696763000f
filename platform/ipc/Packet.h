#pragma once

// One wire message: a fixed header, a payload and the descriptors that travelled with it.
// The header layout, in wire order, all little-endian:
//   u32 magic, u16 message id, u16 flags, u32 sequence, u16 descriptor count, u16 reserved (0),
//   u32 payload length.

#include "platform/ipc/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::ipc {

inline constexpr std::uint32_t packetMagic = 0x3150564b; // "KVP1"
inline constexpr std::size_t headerSize = 20;
inline constexpr std::size_t maxPacketSize = 64 * 1024;
inline constexpr std::size_t maxDescriptors = 4;

// Replies carry their request's id with this bit set.
inline constexpr std::uint16_t replyBit = 0x8000;

struct PacketHeader {
    std::uint16_t messageId = 0;
    std::uint16_t flags = 0;
    std::uint32_t sequence = 0;
    std::uint16_t descriptorCount = 0;
    std::uint32_t payloadLength = 0;
};

struct Packet {
    PacketHeader header;
    std::vector<std::uint8_t> payload;
    std::vector<UniqueFd> descriptors;
};

std::vector<std::uint8_t> encodeHeader(const PacketHeader& header);
// The same into a fixed buffer, for the send path that avoids building a packet copy.
void encodeHeader(const PacketHeader& header, std::uint8_t (&out)[headerSize]);

// Checks magic, reserved bits and that the header's lengths match what arrived; the failure
// text is the one-line reason for disconnecting the sender.
struct HeaderCheck {
    std::optional<PacketHeader> header;
    std::string failure;
};
HeaderCheck decodeHeader(std::span<const std::uint8_t> packet, std::size_t receivedDescriptors);

} // namespace kv::ipc
