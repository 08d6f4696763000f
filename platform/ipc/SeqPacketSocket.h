#pragma once

// AF_UNIX SOCK_SEQPACKET endpoints: one packet is one message, descriptors ride with it.

#include "platform/ipc/Packet.h"
#include "platform/ipc/UniqueFd.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kv::ipc {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};

enum class ReceiveStatus { packet, wouldBlock, closed, malformed };

struct Received {
    ReceiveStatus status = ReceiveStatus::closed;
    Packet packet;
    std::string failure; // for malformed: why
};

class SeqPacketSocket {
public:
    SeqPacketSocket() = default;
    explicit SeqPacketSocket(UniqueFd fd)
        : fd_(std::move(fd))
    {
    }

    static std::optional<SeqPacketSocket> connect(const std::filesystem::path& path);
    // Listens at `path` with the given permission bits (set at bind time, so never wider).
    static std::optional<SeqPacketSocket> listen(const std::filesystem::path& path, mode_t mode);
    static std::optional<std::pair<SeqPacketSocket, SeqPacketSocket>> pair();

    std::optional<SeqPacketSocket> accept() const;
    std::optional<PeerCredentials> peer() const;
    bool setNonBlocking() const;

    // Sends header + payload + descriptors as one packet. False when the peer is gone.
    bool send(const PacketHeader& header, std::span<const std::uint8_t> payload,
        std::span<const int> descriptors = {}) const;
    // Raw bytes, for tests of the receiving side's checks.
    bool sendRaw(std::span<const std::uint8_t> bytes, std::span<const int> descriptors = {}) const;
    // One packet; checks truncation and the header against what arrived.
    Received receive() const;

    int fd() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }
    void close() { fd_.reset(); }

private:
    bool sendParts(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
        std::span<const int> descriptors) const;

    UniqueFd fd_;
};

} // namespace kv::ipc
