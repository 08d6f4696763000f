/*
 * Gives each thread its own channel to devd, held in thread-local state. The first current() on a
 * thread connects, sends the hello and keeps the ids from the reply; later calls return the cached
 * pointer. A thread id has to be claimed before that first call, because the hello goes out once.
 * A failed connection ends the process, while a missing environment just gives nullptr.
 */
#include "platform/kernel/DeviceConnection.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace kv::kernel {

namespace {

    thread_local std::uint32_t claimedThreadId = 0;
    // Plain pointer and flag: trivially destructible, so they stay readable while the thread ends,
    // when destructors of static objects (a process-wide mutex, say) may still call in.
    thread_local DeviceConnection* threadConnection = nullptr;
    thread_local bool threadEnded = false;

    std::optional<std::uint32_t> processIdFromEnvironment()
    {
        const char* text = std::getenv(processIdVariable);
        if (!text || !*text)
            return std::nullopt;
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        // `12x` leaves `end` at the `x`, and text without digits gives 0; both count as having no
        // process id.
        if (*end != '\0' || value == 0 || value > 0xffffffffUL)
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

    [[noreturn]] void deviceGone(const std::string& reason)
    {
        std::fprintf(stderr, "device connection lost: %s\n", reason.c_str());
        std::_Exit(255);
    }

} // namespace

// Owns the thread's connection; closing it is how devd learns the thread has ended.
struct DeviceConnection::Owner {
    std::unique_ptr<DeviceConnection> connection;
    ~Owner()
    {
        // This body runs before the `connection` member is destroyed, so later calls on the thread
        // find no dangling pointer, and threadEnded stops current() from opening a second
        // connection.
        threadConnection = nullptr;
        threadEnded = true;
    }
};

namespace {
    thread_local DeviceConnection::Owner connectionOwner;
} // namespace

bool DeviceConnection::deviceAvailable()
{
    const char* socket = std::getenv(deviceSocketVariable);
    return socket && *socket && processIdFromEnvironment();
}

void DeviceConnection::claimThreadId(std::uint32_t threadId)
{
    claimedThreadId = threadId;
}

DeviceConnection* DeviceConnection::current()
{
    if (threadConnection)
        return threadConnection;
    if (threadEnded || !deviceAvailable())
        return nullptr;
    auto channel = kv::ipc::RequestChannel::connect(std::getenv(deviceSocketVariable));
    if (!channel)
        deviceGone("cannot connect to the device");
    std::unique_ptr<DeviceConnection> connection(new DeviceConnection(std::move(*channel)));
    kv::ipc::Hello hello;
    hello.processId = *processIdFromEnvironment();
    hello.threadId = claimedThreadId;
    const kv::ipc::HelloReply reply = connection->call(hello);
    // The reply's ids are the ones kept, whatever the hello asked for.
    connection->processId_ = reply.processId;
    connection->threadId_ = reply.threadId;
    connectionOwner.connection = std::move(connection);
    threadConnection = connectionOwner.connection.get();
    return threadConnection;
}

void DeviceConnection::lost()
{
    deviceGone(channel_.failure());
}

} // namespace kv::kernel
