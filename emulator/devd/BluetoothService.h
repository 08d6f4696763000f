#pragma once

// The Bluetooth radio's mode: off (0), connectable (1) or discoverable (2). Handhelds of the fifth
// generation drive it through the utility library, which programs call; those of the fourth have
// the tray-driven stack instead, whose library calls fail (the tray window comes with the shell).
// The console shows and sets the mode on both.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

namespace kv::devd {

class BluetoothService {
public:
    explicit BluetoothService(DeviceContext& device);

    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::GetBluetoothMode& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetBluetoothMode& request);
    Answer<kv::ipc::BluetoothReply> handle(const Caller& caller, const kv::ipc::Bluetooth& request);

    // A hard reset: the radio is off again.
    void forgetSettings();

private:
    bool setMode(std::uint32_t mode, const char* by);

    DeviceContext& device_;
    bool utilityLibrary_ = true;
    std::uint32_t mode_ = 0;
};

} // namespace kv::devd
