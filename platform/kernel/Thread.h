#pragma once

// A thread devd knows about: registered before it starts, so that settling the device waits
// for it, and connected from its first instruction, so that its end is noticed.

#include "platform/kernel/Process.h"
#include "platform/kernel/Time.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace kv::kernel {

class Thread {
public:
    // nullopt when the thread cannot be made.
    static std::optional<Thread> start(std::function<void()> body);

    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) noexcept = default;
    // Like closing a thread handle: the thread runs on by itself.
    ~Thread();

    std::uint32_t id() const { return id_; }
    // Waits (device time) for the thread to end.
    WaitResult wait(std::uint32_t timeoutMs = infinite);

private:
    Thread() = default;
    std::uint32_t id_ = 0;
    std::thread thread_;
};

} // namespace kv::kernel
