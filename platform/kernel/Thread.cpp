/*
 * Runs a function on a host thread that the device knows by an id. The id is registered first,
 * then the new thread claims it and connects before the body runs; waiting asks the device and
 * joins the host thread once that reports the end. Without a connection the id is a hash of the
 * host's own thread id and waiting is a plain join.
 */
#include "platform/kernel/Thread.h"

#include "platform/kernel/DeviceConnection.h"

#include <system_error>

namespace kv::kernel {

using namespace kv::ipc;

std::optional<Thread> Thread::start(std::function<void()> body)
{
    Thread thread;
    DeviceConnection* connection = DeviceConnection::current();
    if (connection)
        thread.id_ = connection->call(RegisterThread {}).threadId;
    try {
        // The id is captured by value because `thread` is moved out to the caller while the new
        // thread may already be running.
        thread.thread_ = std::thread([id = thread.id_, run = std::move(body)] {
            if (id != 0) {
                DeviceConnection::claimThreadId(id);
                DeviceConnection::current();
            }
            run();
        });
    } catch (const std::system_error&) {
        // Registration came before the thread existed, so a failed start has to withdraw it.
        if (connection)
            connection->call(CancelThread { thread.id_ });
        return std::nullopt;
    }
    if (!connection)
        thread.id_ = static_cast<std::uint32_t>(std::hash<std::thread::id> {}(thread.thread_.get_id()));
    return thread;
}

Thread::~Thread()
{
    if (thread_.joinable())
        thread_.detach();
}

WaitResult Thread::wait(std::uint32_t timeoutMs)
{
    // A thread already joined by an earlier wait counts as ended, so waiting again returns at
    // once.
    if (!thread_.joinable())
        return WaitResult::signalled;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        thread_.join();
        return WaitResult::signalled;
    }
    const auto reply = connection->call(
        WaitForObject { static_cast<std::uint8_t>(WaitObjectKind::thread), id_, timeoutMs });
    // The thread has dropped its connection, so it is at most finishing its exit.
    if (reply.result == waitObject0)
        thread_.join();
    return static_cast<WaitResult>(reply.result);
}

} // namespace kv::kernel
