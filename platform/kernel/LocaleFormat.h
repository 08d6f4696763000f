#pragma once

// Times and dates as text in a locale's pictures, as the handheld's time- and date-format calls
// write them. The locale clock on the locked screen and file lists use these.

#include "platform/kernel/Locale.h"
#include "platform/kernel/Time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::kernel {

// Flags of the time-format call, with the handheld's values.
namespace timeFormat {
    // Leaves out the seconds and the separator written before them.
    inline constexpr std::uint32_t noSeconds = 0x00000002;
} // namespace timeFormat

std::u16string formatTime(
    const SystemTime& time, std::uint32_t flags = 0, const LocaleInfo& locale = userDefaultLocale());
std::u16string formatShortDate(const SystemTime& time, const LocaleInfo& locale = userDefaultLocale());

// The same with a picture of the caller's.
std::u16string formatTimePicture(
    const SystemTime& time, std::u16string_view picture, std::uint32_t flags, const LocaleInfo& locale);
std::u16string formatDatePicture(const SystemTime& time, std::u16string_view picture);

} // namespace kv::kernel
