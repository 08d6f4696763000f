/*
 * One worker thread takes jobs from the front of a bounded deque in the order they were posted.
 * mutex_ guards jobs_ and stopping_, and wake_ signals a change in either.
 */
#include "emulator/viewer/ActionQueue.h"

namespace kv::emu::viewer {

ActionQueue::ActionQueue(std::size_t capacity)
    : capacity_(capacity)
    , thread_([this] { work(); })
{
}

ActionQueue::~ActionQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

bool ActionQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        // The running job has already left the deque and does not count towards the capacity.
        if (jobs_.size() >= capacity_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ActionQueue::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so post() need not wait for a long job to end.
        job();
    }
}

} // namespace kv::emu::viewer
