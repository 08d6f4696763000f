#pragma once

// Programs the system starts by itself: at a system event (the wake-up event, after every resume)
// or at a time (which wakes the device if it sleeps). The registrations live in devd and outlive
// the program that made them.

#include "platform/kernel/Time.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::kernel {

inline constexpr std::uint32_t notificationEventNone = 0;
inline constexpr std::uint32_t notificationEventWakeup = 11;

// The command lines the system starts such programs with.
inline constexpr std::u16string_view runAfterWakeupArgument = u"AppRunAfterWakeup";
inline constexpr std::u16string_view runAtTimeArgument = u"AppRunAtTime";

// Registers the program for the event; notificationEventNone cancels every event registration of
// the program. False for an unknown event, an empty path or without a device.
bool runAppAtEvent(std::u16string_view modulePath, std::uint32_t event);
// Starts the program at the local time (once; a later call replaces it). No time cancels it; a time
// already past starts it at once.
bool runAppAtTime(std::u16string_view modulePath, const std::optional<SystemTime>& time);

} // namespace kv::kernel
