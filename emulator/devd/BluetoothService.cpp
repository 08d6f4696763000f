/*
 * Keeps one radio mode that programs and the console both change through setMode, which checks the
 * range and logs changes. Program requests get errorNotSupported when the profile's platform major
 * version is below 5; the console request works either way and reports that flag beside the mode.
 */
#include "emulator/devd/BluetoothService.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {
    constexpr std::uint32_t lastMode = 2;
} // namespace

BluetoothService::BluetoothService(DeviceContext& device)
    : device_(device)
{
    // Without a profile the flag keeps its default from the header, true.
    if (const auto& profile = device_.profile)
        utilityLibrary_ = profile->platformMajorVersion >= 5;
}

bool BluetoothService::setMode(std::uint32_t mode, const char* by)
{
    // Refused before anything is logged or stored, so asking for mode 3 leaves mode_ as it was.
    if (mode > lastMode)
        return false;
    // Setting the mode it already has succeeds but adds no log line.
    if (mode != mode_)
        device_.log.write(device_.clock.now(), "bluetooth mode " + std::to_string(mode) + " (" + by + ")");
    mode_ = mode;
    return true;
}

Answer<ValueReply> BluetoothService::handle(const Caller&, const GetBluetoothMode&)
{
    if (!utilityLibrary_)
        return ValueReply { errorNotSupported, 0 };
    return ValueReply { errorSuccess, mode_ };
}

Answer<ErrorReply> BluetoothService::handle(const Caller&, const SetBluetoothMode& request)
{
    if (!utilityLibrary_)
        return ErrorReply { errorNotSupported };
    return ErrorReply { setMode(request.mode, "program") ? errorSuccess : errorInvalidParameter };
}

Answer<BluetoothReply> BluetoothService::handle(const Caller&, const Bluetooth& request)
{
    if (request.set && !setMode(request.mode, "console"))
        return BluetoothReply { "mode must be 0 (off), 1 (connectable) or 2 (discoverable)", 0,
            utilityLibrary_ };
    return BluetoothReply { {}, mode_, utilityLibrary_ };
}

void BluetoothService::forgetSettings()
{
    mode_ = 0;
}

} // namespace kv::devd
