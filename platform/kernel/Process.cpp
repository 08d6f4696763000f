/*
 * Identifies, starts, waits for and ends device processes through devd. Without a connection the
 * identifiers fall back to host values, while starting, waiting and terminating report failure.
 * Exiting works either way, and tells devd the code first when it can.
 */
#include "platform/kernel/Process.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/TextConversion.h"

#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace kv::kernel {

using namespace kv::ipc;

std::uint32_t currentProcessId()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        return connection->processId();
    return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t currentThreadId()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        return connection->threadId();
    // The hash is the same at each call from one running thread, but after narrowing to 32 bits it
    // is not guaranteed to differ between threads.
    return static_cast<std::uint32_t>(std::hash<std::thread::id> {}(std::this_thread::get_id()));
}

std::u16string commandLine()
{
    // An unset variable and an empty one both give an empty command line.
    const char* text = std::getenv(commandLineVariable);
    return text ? toUtf16(text) : std::u16string();
}

ProcessStart createProcess(std::u16string_view modulePath, std::u16string_view commandLine)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return { errorNotSupported, 0, 0 };
    const auto reply
        = connection->call(CreateProcess { std::u16string(modulePath), std::u16string(commandLine) });
    return { reply.error, reply.processId, reply.threadId };
}

WaitResult waitForProcess(std::uint32_t processId, std::uint32_t timeoutMs)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return WaitResult::failed;
    // The same request that waits for a mutex, with the process identifier in place of the handle;
    // the kind tells devd which is meant.
    const auto reply = connection->call(
        WaitForObject { static_cast<std::uint8_t>(WaitObjectKind::process), processId, timeoutMs });
    return static_cast<WaitResult>(reply.result);
}

bool terminateProcess(std::uint32_t processId, std::uint32_t exitCode)
{
    DeviceConnection* connection = DeviceConnection::current();
    // False covers both a missing device and an error from devd.
    return connection && connection->call(TerminateProcess { processId, exitCode }).error == errorSuccess;
}

std::optional<std::uint32_t> exitCodeOfProcess(std::uint32_t processId)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return std::nullopt;
    const auto reply = connection->call(GetExitCode { processId });
    if (reply.error != errorSuccess)
        return std::nullopt;
    return reply.exitCode;
}

void exitProcess(std::uint32_t exitCode)
{
    // Reported before std::exit, which does not return. devd receives all 32 bits here.
    if (DeviceConnection* connection = DeviceConnection::current())
        connection->call(ReportExitCode { exitCode });
    // The host status keeps only the low eight bits: 0x102 becomes 2, and 256 becomes 0.
    std::exit(static_cast<int>(exitCode & 0xff));
}

} // namespace kv::kernel
