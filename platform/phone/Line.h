#pragma once

// The telephony line as programs call it: initialise (the device count), negotiate the version,
// read a device's capabilities, open a line with monitor or owner privilege, list its calls, read a
// call's status and information, change the privilege on a call, answer, drop, close and shut down.
// Results are 0 or the line error values of LineConstants.h; answer and drop finish before they
// return. Call-state callbacks go to the thread that initialised, through its message loop.
//
// Queries fill a caller-sized structure: the caller sets totalSize; a structure smaller than what
// the whole answer needs fails with lineErrorStructureTooSmall and only neededSize filled, so the
// caller grows it to neededSize and asks again.

#include "platform/phone/LineConstants.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::phone {

using LineAppHandle = std::uint32_t;
using LineHandle = std::uint32_t;
using CallHandle = std::uint32_t;

// device (the call for call-state messages), message, and its three parameters; for the call-state
// message: the new state, its detail, and the privilege when the application first hears of the call.
using LineCallback = std::function<void(
    std::uint32_t device, std::uint32_t message, std::uint32_t param1, std::uint32_t param2, std::uint32_t param3)>;

struct LineDeviceCaps {
    std::uint32_t totalSize = 0;
    std::uint32_t neededSize = 0;
    std::uint32_t usedSize = 0;
    std::u16string providerInfo;
    std::u16string lineName;
    std::uint32_t mediaModes = 0;
};

struct LineCallInfo {
    std::uint32_t totalSize = 0;
    std::uint32_t neededSize = 0;
    std::uint32_t usedSize = 0;
    std::uint32_t lineDeviceId = 0;
    std::uint32_t origin = 0;
    std::uint32_t mediaMode = 0;
    std::uint32_t callerIdFlags = 0;
    std::u16string callerId;
    std::u16string callerIdName;
};

struct LineCallStatus {
    std::uint32_t totalSize = 0;
    std::uint32_t neededSize = 0;
    std::uint32_t usedSize = 0;
    std::uint32_t callState = 0;
    std::uint32_t callPrivilege = 0;
};

struct LineCallList {
    std::uint32_t totalSize = 0;
    std::uint32_t neededSize = 0;
    std::uint32_t usedSize = 0;
    std::vector<CallHandle> calls;
};

// The fixed part of each structure; texts add their UTF-16 units and terminator, list entries 4 bytes.
inline constexpr std::uint32_t lineDeviceCapsFixedSize = 236;
inline constexpr std::uint32_t lineCallInfoFixedSize = 296;
inline constexpr std::uint32_t lineCallStatusFixedSize = 36;
inline constexpr std::uint32_t lineCallListFixedSize = 24;

std::uint32_t lineInitialize(
    LineAppHandle& lineApp, LineCallback callback, const std::u16string& appName, std::uint32_t& deviceCount);
std::uint32_t lineNegotiateApiVersion(LineAppHandle lineApp, std::uint32_t deviceId, std::uint32_t lowVersion,
    std::uint32_t highVersion, std::uint32_t& apiVersion);
std::uint32_t lineGetDeviceCaps(
    LineAppHandle lineApp, std::uint32_t deviceId, std::uint32_t apiVersion, LineDeviceCaps& caps);
std::uint32_t lineOpen(LineAppHandle lineApp, std::uint32_t deviceId, LineHandle& line, std::uint32_t apiVersion,
    std::uint32_t privileges, std::uint32_t mediaModes);
std::uint32_t lineGetNewCalls(LineHandle line, std::uint32_t select, LineCallList& list);
std::uint32_t lineGetCallStatus(CallHandle call, LineCallStatus& status);
std::uint32_t lineGetCallInfo(CallHandle call, LineCallInfo& info);
std::uint32_t lineSetCallPrivilege(CallHandle call, std::uint32_t privilege);
std::uint32_t lineAnswer(CallHandle call);
std::uint32_t lineDrop(CallHandle call);
std::uint32_t lineClose(LineHandle line);
std::uint32_t lineShutdown(LineAppHandle lineApp);

} // namespace kv::phone
