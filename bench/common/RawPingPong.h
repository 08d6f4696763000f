#pragma once

// The floor every round trip through devd is measured against: a forked echo process
// answering SEQPACKET packets of the same sizes, with no broker in between.

#include "platform/ipc/Packet.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace kv::bench {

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
        std::vector<std::uint8_t> buffer(kv::ipc::maxPacketSize);
        const std::vector<std::uint8_t> reply(replyBytes);
        while (::recv(fds[1], buffer.data(), buffer.size(), 0) > 0)
            if (::send(fds[1], reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
                break;
        ::_exit(0);
    }
    ::close(fds[1]);
    const std::vector<std::uint8_t> request(requestBytes);
    std::vector<std::uint8_t> buffer(kv::ipc::maxPacketSize);
    for (auto _ : state) {
        ::send(fds[0], request.data(), request.size(), MSG_NOSIGNAL);
        benchmark::DoNotOptimize(::recv(fds[0], buffer.data(), buffer.size(), 0));
    }
    ::close(fds[0]);
    ::waitpid(echo, nullptr, 0);
}

} // namespace kv::bench
