#pragma once

// The registry of a factory-fresh handheld: the keys and values that the shell, the phone and
// the sync software have before anything is installed. The suite's own settings key is absent:
// the suite creates it on first use.

#include "platform/kernel/Registry.h"

namespace kv::kernel {

// The notification classes of the shell, as key names under
// HKEY_CURRENT_USER "ControlPanel\Notifications".
inline constexpr const char16_t* smsNotificationClass = u"{A877D65B-239C-47A7-9304-0D347F580408}";
inline constexpr const char16_t* missedCallNotificationClass = u"{A877D660-239C-47A7-9304-0D347F580408}";
inline constexpr const char16_t* emailNotificationClass = u"{A877D65A-239C-47a7-9304-0D347F580408}";
// Generation 5 names its reminders class by identifier, generation 4 by the plain word.
inline constexpr const char16_t* remindersNotificationClassV5 = u"{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";
inline constexpr const char16_t* remindersNotificationClassV4 = u"Reminders";

// Options bits of a notification class that the suite looks at.
inline constexpr std::uint32_t notificationOptionVibrate = 0x2;

// Writes the factory keys into the configured registry (setRegistryPath or KV_REGISTRY) for a
// platform generation (4 or 5). Existing values of the same names are overwritten; nothing
// else is touched. The first failure is returned.
RegResult seedDefaultRegistry(int platformMajorVersion);

} // namespace kv::kernel
