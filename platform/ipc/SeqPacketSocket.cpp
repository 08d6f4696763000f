/*
 * Carries whole packets with their descriptors over Unix sockets. Both connect and listen build
 * their address through addressOf, which shortens paths that do not fit, and each hands its
 * descriptor to a SeqPacketSocket that owns it. The two send methods meet in sendParts, which
 * gathers the bytes and descriptors into a single sendmsg. On the other end, receive reads one
 * packet into a buffer shared by the thread's sockets, takes over the descriptors, checks the
 * header and copies the payload out, so a result stays valid after the next receive.
 */
#include "platform/ipc/SeqPacketSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace kv::ipc {

namespace {

    // A socket address. Paths longer than sun_path allows (deep temporary folders) go through
    // the folder's descriptor in /proc, which stays open as long as the address is used.
    struct SocketAddress {
        // Zeroed, so the bytes after the path are defined when the full structure is passed to
        // connect or bind.
        sockaddr_un address {};
        UniqueFd folder;
        const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
    };

    std::optional<SocketAddress> addressOf(const std::filesystem::path& path)
    {
        SocketAddress result;
        result.address.sun_family = AF_UNIX;
        std::string text = path.string();
        // The >= keeps a byte for the terminating zero. On Linux sun_path has 108 bytes, so 107
        // characters still fit. A 120-character path ending in s.sock becomes
        // /proc/self/fd/7/s.sock, 22 characters, when the folder opens as descriptor 7.
        if (text.size() >= sizeof(result.address.sun_path)) {
            // O_PATH gives a handle for path lookup only, so the folder itself need not be
            // readable.
            result.folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!result.folder)
                return std::nullopt;
            text = "/proc/self/fd/" + std::to_string(result.folder.get()) + "/" + path.filename().string();
            // The file name is kept whole, so a very long one can still be too big; that fails
            // instead of being cut.
            if (text.size() >= sizeof(result.address.sun_path))
                return std::nullopt;
        }
        std::memcpy(result.address.sun_path, text.c_str(), text.size() + 1);
        return result;
    }

    UniqueFd newSocket()
    {
        return UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    }

} // namespace

std::optional<SeqPacketSocket> SeqPacketSocket::connect(const std::filesystem::path& path)
{
    // The address must live until connect returns, because a shortened path resolves through the
    // folder descriptor it holds.
    auto address = addressOf(path);
    UniqueFd fd = newSocket();
    if (!address || !fd)
        return std::nullopt;
    int result;
    do {
        result = ::connect(fd.get(), address->get(), sizeof(address->address));
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return std::nullopt;
    return SeqPacketSocket(std::move(fd));
}

std::optional<SeqPacketSocket> SeqPacketSocket::listen(const std::filesystem::path& path, mode_t mode)
{
    auto address = addressOf(path);
    UniqueFd fd = newSocket();
    if (!address || !fd)
        return std::nullopt;
    // The mode is applied through the umask so the socket never exists with wider permissions.
    const mode_t previous = ::umask(static_cast<mode_t>(~mode & 0777));
    // With mode 0660 the mask is 0117, and bind creates the socket file with 0777 less those bits,
    // which is 0660. A path that already exists makes bind fail, so an old socket file has to be
    // gone before this call.
    const int bound = ::bind(fd.get(), address->get(), sizeof(address->address));
    ::umask(previous);
    if (bound < 0 || ::listen(fd.get(), 64) < 0)
        return std::nullopt;
    return SeqPacketSocket(std::move(fd));
}

std::optional<std::pair<SeqPacketSocket, SeqPacketSocket>> SeqPacketSocket::pair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) < 0)
        return std::nullopt;
    return std::pair { SeqPacketSocket(UniqueFd(fds[0])), SeqPacketSocket(UniqueFd(fds[1])) };
}

std::optional<SeqPacketSocket> SeqPacketSocket::accept() const
{
    // The accepted socket does not block, unlike the ones from connect and pair, so its receive
    // can report wouldBlock. nullopt also covers a non-blocking listener with nobody waiting.
    UniqueFd fd(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd)
        return std::nullopt;
    return SeqPacketSocket(std::move(fd));
}

// The kernel records these credentials when the connection is made, so they name the process that
// connected even if the descriptor has since been passed on.
std::optional<PeerCredentials> SeqPacketSocket::peer() const
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) < 0)
        return std::nullopt;
    return PeerCredentials { credentials.pid, credentials.uid };
}

bool SeqPacketSocket::setNonBlocking() const
{
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    return flags >= 0 && ::fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SeqPacketSocket::send(
    const PacketHeader& header, std::span<const std::uint8_t> payload, std::span<const int> descriptors) const
{
    std::uint8_t headerBytes[headerSize];
    // The header is encoded on the stack and joined to the payload by the kernel, so the payload
    // is not copied here.
    encodeHeader(header, headerBytes);
    return sendParts(headerBytes, payload, descriptors);
}

bool SeqPacketSocket::sendRaw(std::span<const std::uint8_t> bytes, std::span<const int> descriptors) const
{
    return sendParts(bytes, {}, descriptors);
}

bool SeqPacketSocket::sendParts(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
    std::span<const int> descriptors) const
{
    // Both limits are checked before anything is built: the size because receive has a buffer of
    // just maxPacketSize, the descriptor count because the control array below holds no more than
    // maxDescriptors.
    const std::size_t total = first.size() + second.size();
    if (total > maxPacketSize || descriptors.size() > maxDescriptors)
        return false;
    // iovec has no const form; sendmsg only reads through these pointers.
    iovec parts[] = { { const_cast<std::uint8_t*>(first.data()), first.size() },
        { const_cast<std::uint8_t*>(second.data()), second.size() } };
    msghdr message {};
    message.msg_iov = parts;
    message.msg_iovlen = second.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxDescriptors)] {};
    if (!descriptors.empty()) {
        message.msg_control = control;
        // CMSG_SPACE counts the padding after the data and CMSG_LEN does not. For one descriptor
        // on 64-bit Linux they are 24 and 20, and the receiver derives its count from the second.
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
    }
    ssize_t sent;
    do {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by default
        // end the process. The kernel duplicates the descriptors for the receiver, so the caller
        // still owns its own.
        sent = ::sendmsg(fd_.get(), &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(total);
}

Received SeqPacketSocket::receive() const
{
    Received received;
    // One buffer per thread, allocated once: zeroing 64 KiB per packet would cost more than the packet.
    thread_local std::vector<std::uint8_t> buffer(maxPacketSize);
    iovec part { buffer.data(), buffer.size() };
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxDescriptors)] {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t size;
    do {
        // Close-on-exec is set as the descriptors arrive, leaving no gap in which another thread's
        // exec could inherit them.
        size = ::recvmsg(fd_.get(), &message, MSG_CMSG_CLOEXEC);
    } while (size < 0 && errno == EINTR);
    // Errors other than "nothing to read yet" count as closed and leave the failure text empty.
    if (size < 0) {
        received.status
            = (errno == EAGAIN || errno == EWOULDBLOCK) ? ReceiveStatus::wouldBlock : ReceiveStatus::closed;
        return received;
    }
    // Take ownership of every descriptor first, so none leaks whatever the verdict.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // A length of 20 with a 16-byte header gives (20 - 16) / 4 = 1 descriptor.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.packet.descriptors.emplace_back(fd);
        }
    }
    // Zero bytes mean the peer has closed, and an empty packet without descriptors looks the same.
    // An empty packet that brought descriptors is a real one and goes on to the header check.
    if (size == 0 && received.packet.descriptors.empty()) {
        received.status = ReceiveStatus::closed;
        return received;
    }
    // Malformed is assumed from here until the last check passes, so the early returns need only
    // give a reason.
    received.status = ReceiveStatus::malformed;
    if (message.msg_flags & MSG_TRUNC) {
        received.failure = "packet larger than " + std::to_string(maxPacketSize) + " bytes";
        return received;
    }
    if (message.msg_flags & MSG_CTRUNC) {
        received.failure = "too many descriptors";
        return received;
    }
    const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(size));
    HeaderCheck check = decodeHeader(bytes, received.packet.descriptors.size());
    if (!check.header) {
        received.failure = std::move(check.failure);
        return received;
    }
    received.packet.header = *check.header;
    // Copied because the next receive on this thread overwrites the buffer.
    received.packet.payload.assign(bytes.begin() + headerSize, bytes.end());
    received.status = ReceiveStatus::packet;
    return received;
}

} // namespace kv::ipc
