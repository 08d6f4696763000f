#pragma once

// The device's user locale and what the suite reads of it: the time and short-date pictures,
// the morning and afternoon markers and the ANSI code page. The locale a device is created with
// comes from its profile and is kept where the handheld keeps it, in the registry
// (HKEY_LOCAL_MACHINE "nls" "UserLCID", a DWORD locale identifier), so that every program
// reads the same one.

#include "platform/kernel/Registry.h"

#include <cstdint>
#include <string_view>

namespace kv::kernel {

using LocaleId = std::uint32_t;

inline constexpr LocaleId localeEnglishUnitedStates = 0x0409;
inline constexpr std::u16string_view localeKey = u"nls";
inline constexpr std::u16string_view userLocaleValue = u"UserLCID";

struct LocaleInfo {
    LocaleId id = 0;
    std::string_view name; // as a device profile names it: "en-US"
    // Pictures in the handheld's notation: h hh H HH m mm s ss t tt for times, d dd M MM y yy yyyy
    // for dates, text in single quotes taken as it stands.
    std::u16string_view timePicture;
    std::u16string_view shortDatePicture;
    std::u16string_view morningMarker;
    std::u16string_view afternoonMarker;
    std::uint32_t ansiCodePage = 0;
};

// The locales the device offers; nullptr for any other.
const LocaleInfo* findLocale(std::string_view name);
const LocaleInfo* findLocale(LocaleId id);

// The user's default locale from the registry; United States English when the value is missing
// or names a locale the device does not offer.
const LocaleInfo& userDefaultLocale();

// Stores the user locale in the configured registry, as device creation does.
RegResult writeUserLocale(LocaleId id);

} // namespace kv::kernel
