/*
 * Carries out control calls as request and reply pairs over one channel to the device's control
 * socket. Connecting opens the channel and sends ControlHello before a client is handed out. Each
 * method then sends one typed request through call, passes a failure on with its reason, and
 * otherwise converts the reply to the interface's own types, so protocol structures do not reach
 * the caller.
 */
#include "emulator/control/DeviceControlClient.h"

#include "platform/ipc/Protocol.h"

namespace kv::emu {

using namespace kv::ipc;

// Lets callers connect through the interface alone, without naming the client class.
ControlResult<std::unique_ptr<DeviceControl>> DeviceControl::connect(const std::filesystem::path& deviceDir)
{
    return DeviceControlClient::connect(deviceDir);
}

ControlResult<std::unique_ptr<DeviceControl>> DeviceControlClient::connect(
    const std::filesystem::path& deviceDir)
{
    auto channel = RequestChannel::connect(devicePaths::controlSocket(deviceDir));
    // Whatever kept the channel from opening, the caller gets this one message with the folder it
    // asked for.
    if (!channel)
        return ControlResult<std::unique_ptr<DeviceControl>>::failure(
            "device not running: " + deviceDir.string());
    std::unique_ptr<DeviceControlClient> client(new DeviceControlClient(std::move(*channel)));
    // When the greeting fails, returning here destroys the client, so a caller never holds one
    // that was not accepted.
    if (auto hello = client->call(ControlHello {}); !hello)
        return ControlResult<std::unique_ptr<DeviceControl>>::failure(hello.error());
    // The conversion to the base pointer is spelled out because a return allows one implicit
    // user-defined conversion, and wrapping into ControlResult already takes it.
    return std::unique_ptr<DeviceControl>(std::move(client));
}

ControlResult<DeviceStatus> DeviceControlClient::status()
{
    auto reply = call(QueryStatus {});
    if (!reply)
        return ControlResult<DeviceStatus>::failure(reply.error());
    DeviceStatus status;
    status.profile = reply.value().profile;
    // Only 1 means manual; any other number on the wire reads as real.
    status.clockMode = reply.value().clockMode == 1 ? ClockMode::manual : ClockMode::real;
    status.tickCount = reply.value().tickCount;
    status.localTimeMs = reply.value().localTimeMs;
    status.processCount = reply.value().processCount;
    status.powerState = reply.value().powerState;
    status.batteryPercent = reply.value().batteryPercent;
    status.acOnline = reply.value().acOnline;
    status.totalMemoryBytes = reply.value().totalMemoryBytes;
    status.availableMemoryBytes = reply.value().availableMemoryBytes;
    return status;
}

ControlStatus DeviceControlClient::shutdown()
{
    auto reply = call(Shutdown {});
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlResult<std::uint32_t> DeviceControlClient::run(
    const std::u16string& devicePath, const std::u16string& commandLine)
{
    auto reply = call(RunProgram { devicePath, commandLine });
    if (!reply)
        return ControlResult<std::uint32_t>::failure(reply.error());
    return reply.value().processId;
}

ControlResult<std::vector<ProcessInfo>> DeviceControlClient::processes()
{
    auto reply = call(ListProcesses {});
    if (!reply)
        return ControlResult<std::vector<ProcessInfo>>::failure(reply.error());
    std::vector<ProcessInfo> list;
    // The strings are moved out of the reply, which is not read again afterwards.
    for (auto& entry : reply.value().processes)
        list.push_back({ entry.processId, std::move(entry.modulePath), std::move(entry.commandLine),
            entry.threadCount });
    return list;
}

ControlStatus DeviceControlClient::kill(std::uint32_t pid)
{
    auto reply = call(KillProcess { pid });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

// A non-zero exit code is still a successful result; failure means that the request itself failed.
ControlResult<std::int32_t> DeviceControlClient::wait(std::uint32_t pid)
{
    auto reply = call(WaitProcess { pid });
    if (!reply)
        return ControlResult<std::int32_t>::failure(reply.error());
    return reply.value().exitCode;
}

ControlStatus DeviceControlClient::advance(std::chrono::milliseconds duration)
{
    // Checked before the cast to unsigned, which would turn -1 into 18446744073709551615
    // milliseconds. Zero passes and is sent.
    if (duration.count() < 0)
        return ControlStatus::failure("the device clock does not go back");
    auto reply = call(AdvanceClock { static_cast<std::uint64_t>(duration.count()) });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlStatus DeviceControlClient::sync()
{
    auto reply = call(SyncDevice {});
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlStatus DeviceControlClient::setLocalTime(std::int64_t localTimeMs)
{
    auto reply = call(SetLocalTime { localTimeMs });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

} // namespace kv::emu
