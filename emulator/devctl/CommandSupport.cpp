#include "emulator/devctl/CommandSupport.h"

#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/DeviceFiles.h"

namespace kv::emu::devctl {

Outcome onDevice(const Invocation& invocation, const std::function<Outcome(DeviceControl&)>& action)
{
    // A running devd is reached whatever its profile file holds now, so that a device can always be
    // stopped; the folder is examined only to say why there is nothing to reach.
    auto connection = DeviceControl::connect(invocation.deviceDir);
    if (!connection) {
        if (auto folder = requireDeviceFolder(invocation); !folder)
            return failureOf(folder);
        return Outcome::failure(connection.error() + " (if it is not booted: 'devctl boot DIR')");
    }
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

ControlStatus useDeviceRoots(const Invocation& invocation)
{
    if (auto folder = requireDeviceFolder(invocation); !folder)
        return folder;
    kernel::setDeviceRoots(
        { devicePaths::root(invocation.deviceDir), devicePaths::storageCard(invocation.deviceDir) });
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
