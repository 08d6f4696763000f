#include "emulator/devctl/CommandSupport.h"

#include "emulator/device/DeviceProfile.h"

namespace kv::emu::devctl {

Outcome onDevice(const Invocation& invocation, const std::function<Outcome(DeviceControl&)>& action)
{
    if (auto folder = requireDeviceFolder(invocation); !folder)
        return failureOf(folder);
    auto connection = DeviceControl::connect(invocation.deviceDir);
    if (!connection)
        return Outcome::failure(connection.error() + " (if it is not booted: 'devctl boot DIR')");
    return action(*connection.value());
}

Outcome doneOr(const ControlStatus& status)
{
    return status ? Outcome::success() : failureOf(status);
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
