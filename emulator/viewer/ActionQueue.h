#pragma once

// Runs jobs one after another on a thread of its own, so that a device request that takes a
// while (a panel command that advances the clock, say) never stalls the web server. Bounded: a
// page that floods it is told the device is busy instead of growing the queue.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::emu::viewer {

class ActionQueue {
public:
    explicit ActionQueue(std::size_t capacity);
    // Drops the jobs not started yet and waits for the running one.
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // False when the queue is full.
    bool post(std::function<void()> job);

private:
    void work();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kv::emu::viewer
