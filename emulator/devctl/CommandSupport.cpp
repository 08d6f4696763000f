#include "emulator/devctl/CommandSupport.h"

#include "emulator/device/DeviceProfile.h"

namespace kv::emu::devctl {

ControlResult<std::unique_ptr<DeviceControl>> connectDevice(const Invocation& invocation)
{
    using Result = ControlResult<std::unique_ptr<DeviceControl>>;
    if (auto folder = requireDeviceFolder(invocation); !folder)
        return Result::failure(folder.error());
    auto connection = DeviceControl::connect(invocation.deviceDir);
    if (!connection)
        return Result::failure("device " + invocation.deviceDir.string() + " is not running ("
            + connection.error() + "); start it with 'devctl boot DIR'");
    return connection;
}

ControlStatus requireDeviceFolder(const Invocation& invocation)
{
    auto profile = readDeviceProfile(invocation.deviceDir);
    if (!profile)
        return ControlStatus::failure(profile.error());
    return Done {};
}

Reply recordReply(JsonRecord record, std::optional<std::string> text)
{
    Reply reply;
    reply.records.push_back(std::move(record));
    reply.text = std::move(text);
    return reply;
}

} // namespace kv::emu::devctl
