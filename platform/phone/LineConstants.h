#pragma once

// The telephony line's numbers as programs see them: call states, privileges, origins, media modes,
// caller-id flags, callback messages and error values. devd and the line calls share them.

#include <cstdint>

namespace kv::phone {

// Call states.
inline constexpr std::uint32_t callStateIdle = 0x1;
inline constexpr std::uint32_t callStateOffering = 0x2;
inline constexpr std::uint32_t callStateBusy = 0x40;
inline constexpr std::uint32_t callStateConnected = 0x100;
inline constexpr std::uint32_t callStateDisconnected = 0x4000;

// Privileges, on a line (the ones wanted for its calls) and on a call.
inline constexpr std::uint32_t privilegeNone = 0x1;
inline constexpr std::uint32_t privilegeMonitor = 0x2;
inline constexpr std::uint32_t privilegeOwner = 0x4;

inline constexpr std::uint32_t callOriginOutbound = 0x1;
inline constexpr std::uint32_t callOriginInbound = 0x80;

inline constexpr std::uint32_t mediaModeInteractiveVoice = 0x4;
inline constexpr std::uint32_t mediaModeDataModem = 0x10;

inline constexpr std::uint32_t callerIdBlocked = 0x1;
inline constexpr std::uint32_t callerIdAddress = 0x8;

// Callback messages: the call-state message carries the call as its device, the new state first.
inline constexpr std::uint32_t lineCallStateMessage = 2;

// Which calls a line lists.
inline constexpr std::uint32_t callSelectLine = 0x1;

// API versions the line speaks: 1.3 to 2.0.
inline constexpr std::uint32_t lowestApiVersion = 0x10003;
inline constexpr std::uint32_t highestApiVersion = 0x20000;

// The name under which the phone edition's radio appears among the line devices.
inline constexpr char16_t cellularLineName[] = u"Cellular Line";

// Error values.
inline constexpr std::uint32_t lineErrorBadDeviceId = 0x80000002;
inline constexpr std::uint32_t lineErrorIncompatibleApiVersion = 0x8000000C;
inline constexpr std::uint32_t lineErrorInvalidAppHandle = 0x80000015;
inline constexpr std::uint32_t lineErrorInvalidCallHandle = 0x80000018;
inline constexpr std::uint32_t lineErrorInvalidCallState = 0x8000001C;
inline constexpr std::uint32_t lineErrorInvalidLineHandle = 0x8000002B;
inline constexpr std::uint32_t lineErrorInvalidPrivilege = 0x8000003B;
inline constexpr std::uint32_t lineErrorNotOwner = 0x80000041;
inline constexpr std::uint32_t lineErrorOperationFailed = 0x80000048;
inline constexpr std::uint32_t lineErrorStructureTooSmall = 0x8000004D;

} // namespace kv::phone
