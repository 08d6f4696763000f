// The control client's calls into the telephony line.

#include "emulator/control/DeviceControlClient.h"

#include "platform/ipc/Protocol.h"

namespace kv::emu {

ControlResult<CallState> DeviceControlClient::phoneCall(
    CallAction action, const std::u16string& number, bool data)
{
    // The action travels as its own numeric value, without the name-by-name mapping that power()
    // and stylus() use, so the numbering of CallAction must match what devd expects.
    auto reply = call(kv::ipc::PhoneCall { static_cast<std::uint8_t>(action), number, data });
    if (!reply)
        return ControlResult<CallState>::failure(reply.error());
    return CallState { reply.value().phone, reply.value().call, reply.value().state, reply.value().number };
}

} // namespace kv::emu
