#pragma once

// The floor every round trip through devd is measured against: a forked echo process answering
// SEQPACKET packets of the same sizes, with no broker in between. The echo waits as devd does
// (epoll on a non-blocking socket, one packet taken per wake-up) and both ends use the same
// sendmsg/recvmsg calls as the client library, so the difference measured is devd's own work.

#include "platform/ipc/Packet.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace kv::bench {

namespace rawDetail {

    inline ssize_t sendPacket(int fd, const std::vector<std::uint8_t>& bytes)
    {
        iovec part { const_cast<std::uint8_t*>(bytes.data()), bytes.size() };
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        return ::sendmsg(fd, &message, MSG_NOSIGNAL);
    }

    inline ssize_t receivePacket(int fd, std::vector<std::uint8_t>& buffer)
    {
        iovec part { buffer.data(), buffer.size() };
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        return ::recvmsg(fd, &message, 0);
    }

    [[noreturn]] inline void echo(int fd, std::size_t replyBytes)
    {
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event watched {};
        watched.events = EPOLLIN;
        if (epoll < 0 || ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &watched) != 0)
            ::_exit(1);
        std::vector<std::uint8_t> buffer(kv::ipc::maxPacketSize);
        const std::vector<std::uint8_t> reply(replyBytes);
        for (;;) {
            epoll_event ready {};
            if (::epoll_wait(epoll, &ready, 1, -1) < 0)
                continue;
            const ssize_t size = receivePacket(fd, buffer);
            if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR))
                break;
            if (size > 0 && sendPacket(fd, reply) < 0)
                break;
        }
        ::_exit(0);
    }

} // namespace rawDetail

inline void rawPingPong(benchmark::State& state, std::size_t requestBytes, std::size_t replyBytes)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    const pid_t echo = ::fork();
    if (echo == 0) {
        ::close(fds[0]);
        const int flags = ::fcntl(fds[1], F_GETFL);
        ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        rawDetail::echo(fds[1], replyBytes);
    }
    ::close(fds[1]);
    const std::vector<std::uint8_t> request(requestBytes);
    std::vector<std::uint8_t> buffer(kv::ipc::maxPacketSize);
    for (auto _ : state) {
        rawDetail::sendPacket(fds[0], request);
        benchmark::DoNotOptimize(rawDetail::receivePacket(fds[0], buffer));
    }
    ::close(fds[0]);
    ::waitpid(echo, nullptr, 0);
}

} // namespace kv::bench
