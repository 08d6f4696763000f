// The control client's calls into the device services: power, battery, memory, alarms, sounds,
// resets and the radio.

#include "emulator/control/DeviceControlClient.h"

#include "platform/ipc/Protocol.h"

namespace kv::emu {

using namespace kv::ipc;

namespace {

    // Reduces a reply to success or failure, for requests whose reply carries nothing else the
    // caller needs. The reason is passed on unchanged.
    template<typename Reply> ControlStatus statusOf(const ControlResult<Reply>& reply)
    {
        if (!reply)
            return ControlStatus::failure(reply.error());
        return Done {};
    }

} // namespace

ControlStatus DeviceControlClient::power(PowerAction action)
{
    // Translated by name, so the numbering of the public enum can change without altering the
    // protocol. An action other than off or on is sent as press.
    const kv::ipc::PowerAction wire = action == PowerAction::off ? kv::ipc::PowerAction::off
        : action == PowerAction::on                              ? kv::ipc::PowerAction::on
                                                                 : kv::ipc::PowerAction::press;
    return statusOf(call(SetPower { static_cast<std::uint8_t>(wire) }));
}

ControlStatus DeviceControlClient::setBattery(std::uint8_t percent)
{
    // The percentage is sent as given; a refusal by the device comes back through the reply's
    // `failure`.
    return statusOf(call(SetBattery { percent }));
}

ControlStatus DeviceControlClient::setAcLine(bool online)
{
    return statusOf(call(SetAcLine { online }));
}

ControlStatus DeviceControlClient::setAvailableMemory(std::uint64_t bytes)
{
    return statusOf(call(SetAvailableMemory { bytes }));
}

ControlStatus DeviceControlClient::setCpuLoad(std::uint8_t percent)
{
    return statusOf(call(SetCpuLoad { percent }));
}

ControlResult<std::uint32_t> DeviceControlClient::addAlarm(
    std::int64_t localTimeMs, const std::u16string& title, const std::u16string& application)
{
    auto reply = call(AddAlarm { localTimeMs, title, application });
    if (!reply)
        return ControlResult<std::uint32_t>::failure(reply.error());
    // The handle is assigned on the device's side and comes back in the reply.
    return reply.value().handle;
}

// Flattens the nested wire entries into summaries, in the order received. An empty list is a
// success, not a failure.
ControlResult<std::vector<NotificationSummary>> DeviceControlClient::notifications()
{
    auto reply = call(ListNotifications {});
    if (!reply)
        return ControlResult<std::vector<NotificationSummary>>::failure(reply.error());
    std::vector<NotificationSummary> list;
    for (const NotificationEntry& entry : reply.value().notifications)
        list.push_back({ entry.handle, entry.notification.application, entry.notification.dialogTitle,
            entry.notification.startTimeMs, entry.due });
    return list;
}

ControlResult<std::vector<SoundPlayed>> DeviceControlClient::sounds()
{
    auto reply = call(ListSounds {});
    if (!reply)
        return ControlResult<std::vector<SoundPlayed>>::failure(reply.error());
    std::vector<SoundPlayed> list;
    // An entry's `failure` concerns that one sound and is handed on as data. It is separate from
    // the reply's `failure`, which has already been ruled out above.
    for (const SoundEntry& entry : reply.value().sounds)
        list.push_back({ entry.tickCount, entry.path, entry.format, entry.durationMs, entry.failure });
    return list;
}

ControlStatus DeviceControlClient::reset(bool hard)
{
    return statusOf(call(ResetDevice { hard }));
}

ControlResult<BluetoothState> DeviceControlClient::bluetooth(std::optional<std::uint32_t> mode)
{
    // The flag tells "no mode given" from "mode 0": an empty optional is sent as false with 0 as
    // filler, a mode of 0 as true with 0.
    auto reply = call(Bluetooth { mode.has_value(), mode.value_or(0) });
    if (!reply)
        return ControlResult<BluetoothState>::failure(reply.error());
    // The reply is read the same way whether or not a mode was sent, so a call without one serves
    // as a query.
    return BluetoothState { reply.value().mode, reply.value().utilityLibrary };
}

} // namespace kv::emu
