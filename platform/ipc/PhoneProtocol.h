#pragma once

// The telephony requests of the wire protocol: the line calls of device programs and the console's
// call injection. Only Protocol.h includes it, after the request macro, and names them in its lists.

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/WireCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::ipc {

// ---- device socket -----------------------------------------------------------------------------

// Posted by devd to a line application's window when callbacks wait for it (lineTakeEvents).
inline constexpr std::uint32_t lineEventsReadyMessage = 0x03F8;

struct LineResultReply {
    std::uint32_t error = 0; // 0 or one of the line error values (0x8000xxxx)
    KV_FIELDS(error)
};

// One call as the line reports it. Texts are UTF-16 without terminator.
struct WireCallInfo {
    std::uint32_t lineDevice = 0;
    std::uint32_t origin = 0;
    std::uint32_t mediaMode = 0;
    std::uint32_t callerIdFlags = 0;
    std::u16string callerId;
    std::u16string callerIdName;
    std::uint32_t callState = 0;
    KV_FIELDS(lineDevice, origin, mediaMode, callerIdFlags, callerId, callerIdName, callState)
};
// One callback of a line application: the call, the message and its three parameters.
struct WireLineEvent {
    std::uint32_t device = 0;
    std::uint32_t message = 0;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;
    std::uint32_t param3 = 0;
    KV_FIELDS(device, message, param1, param2, param3)
};

struct LineInitializeReply {
    std::uint32_t error = 0; // the line error values (0x8000xxxx) or 0
    std::uint32_t lineApp = 0;
    std::uint32_t deviceCount = 0;
    KV_FIELDS(error, lineApp, deviceCount)
};
// notifyWindow: a window of the calling thread that devd posts lineEventsReady to.
struct LineInitialize {
    KV_REQUEST(300, "line_initialize", LineInitializeReply, 0)
    std::uint32_t notifyWindow = 0;
    std::u16string appName;
    KV_FIELDS(notifyWindow, appName)
};
struct LineShutdown {
    KV_REQUEST(301, "line_shutdown", LineResultReply, 0)
    std::uint32_t lineApp = 0;
    KV_FIELDS(lineApp)
};
struct LineDeviceCapsReply {
    std::uint32_t error = 0;
    std::u16string lineName;
    std::u16string providerInfo;
    std::uint32_t mediaModes = 0;
    KV_FIELDS(error, lineName, providerInfo, mediaModes)
};
struct LineGetDeviceCaps {
    KV_REQUEST(302, "line_get_device_caps", LineDeviceCapsReply, 0)
    std::uint32_t lineApp = 0;
    std::uint32_t deviceId = 0;
    KV_FIELDS(lineApp, deviceId)
};
struct LineOpenReply {
    std::uint32_t error = 0;
    std::uint32_t line = 0;
    KV_FIELDS(error, line)
};
struct LineOpen {
    KV_REQUEST(303, "line_open", LineOpenReply, 0)
    std::uint32_t lineApp = 0;
    std::uint32_t deviceId = 0;
    std::uint32_t privileges = 0;
    std::uint32_t mediaModes = 0;
    KV_FIELDS(lineApp, deviceId, privileges, mediaModes)
};
struct LineClose {
    KV_REQUEST(304, "line_close", LineResultReply, 0)
    std::uint32_t line = 0;
    KV_FIELDS(line)
};
struct LineCallsReply {
    std::uint32_t error = 0;
    std::vector<std::uint32_t> calls;
    KV_FIELDS(error, calls)
};
struct LineGetCalls {
    KV_REQUEST(305, "line_get_calls", LineCallsReply, 0)
    std::uint32_t line = 0;
    KV_FIELDS(line)
};
struct LineCallStatusReply {
    std::uint32_t error = 0;
    std::uint32_t state = 0;
    std::uint32_t privilege = 0;
    KV_FIELDS(error, state, privilege)
};
struct LineGetCallStatus {
    KV_REQUEST(306, "line_get_call_status", LineCallStatusReply, 0)
    std::uint32_t call = 0;
    KV_FIELDS(call)
};
struct LineCallInfoReply {
    std::uint32_t error = 0;
    WireCallInfo info;
    KV_FIELDS(error, info)
};
struct LineGetCallInfo {
    KV_REQUEST(307, "line_get_call_info", LineCallInfoReply, 0)
    std::uint32_t call = 0;
    KV_FIELDS(call)
};
struct LineSetCallPrivilege {
    KV_REQUEST(308, "line_set_call_privilege", LineResultReply, 0)
    std::uint32_t call = 0;
    std::uint32_t privilege = 0;
    KV_FIELDS(call, privilege)
};
struct LineAnswer {
    KV_REQUEST(309, "line_answer", LineResultReply, 0)
    std::uint32_t call = 0;
    KV_FIELDS(call)
};
struct LineDrop {
    KV_REQUEST(310, "line_drop", LineResultReply, 0)
    std::uint32_t call = 0;
    KV_FIELDS(call)
};
struct LineEventsReply {
    std::vector<WireLineEvent> events;
    KV_FIELDS(events)
};
// The events queued for a line application of the calling process, oldest first.
struct LineTakeEvents {
    KV_REQUEST(311, "line_take_events", LineEventsReply, 0)
    std::uint32_t lineApp = 0;
    KV_FIELDS(lineApp)
};

// ---- control socket ----------------------------------------------------------------------------

enum class CallAction : std::uint8_t { show = 0, incoming = 1, answer = 2, end = 3, missed = 4, busy = 5 };
struct PhoneCallReply {
    std::string failure;
    bool phone = false; // the profile has a cellular line
    std::uint32_t call = 0; // 0: no call
    std::uint32_t state = 0;
    std::u16string number;
    KV_FIELDS(failure, phone, call, state, number)
};
// An empty number with `incoming` or `missed` is a withheld caller id; `data` rings a data call.
struct PhoneCall {
    KV_REQUEST(300, "call", PhoneCallReply, 0)
    std::uint8_t action = 0; // CallAction
    std::u16string number;
    bool data = false;
    KV_FIELDS(action, number, data)
};

} // namespace kv::ipc
