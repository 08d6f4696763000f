// The user locale kept in the registry and the time and short-date texts written from it.

#include "platform/kernel/Locale.h"
#include "platform/kernel/LocaleFormat.h"
#include "platform/kernel/TextConversion.h"
#include "tests/platform/kernel/RegistryTemporaryDatabase.h"

#include <gtest/gtest.h>

namespace kv::kernel {
namespace {

    // The day of the week and the milliseconds keep their defaults, since no picture in these
    // tests shows them.
    SystemTime at(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
        std::uint16_t minute, std::uint16_t second)
    {
        SystemTime time;
        time.year = year;
        time.month = month;
        time.day = day;
        time.hour = hour;
        time.minute = minute;
        time.second = second;
        return time;
    }

    TEST(LocaleFormat, TimeWithoutSecondsAndShortDatePerLocale)
    {
        struct Case {
            const char* locale;
            SystemTime time;
            const char* timeText;
            const char* dateText;
        };
        // Midnight and noon both show as 12, with AM and PM. Seconds are cut off and not rounded,
        // so 9:05:59 stays 9:05. The American date has no leading zeros and a two-digit year,
        // while the British and German ones pad day and month to two digits.
        const Case cases[] = {
            { "en-US", at(2026, 12, 6, 9, 5, 59), "9:05 AM", "12/6/26" },
            { "en-US", at(2026, 1, 16, 0, 0, 0), "12:00 AM", "1/16/26" },
            { "en-US", at(2008, 7, 4, 12, 30, 0), "12:30 PM", "7/4/08" },
            { "en-US", at(2008, 7, 4, 23, 59, 59), "11:59 PM", "7/4/08" },
            { "en-GB", at(2026, 3, 5, 7, 8, 9), "07:08", "05/03/2026" },
            { "de-DE", at(2026, 3, 5, 19, 45, 0), "19:45", "05.03.2026" },
            { "fr-FR", at(2026, 11, 30, 0, 1, 0), "00:01", "30/11/2026" },
        };
        for (const Case& c : cases) {
            // Adds the locale to the message of a failure in this round, as the checks themselves
            // do not show which case ran.
            SCOPED_TRACE(c.locale);
            const LocaleInfo* locale = findLocale(c.locale);
            ASSERT_NE(locale, nullptr);
            EXPECT_EQ(toUtf8(formatTime(c.time, timeFormat::noSeconds, *locale)), c.timeText);
            EXPECT_EQ(toUtf8(formatShortDate(c.time, *locale)), c.dateText);
        }
    }

    TEST(LocaleFormat, PicturesKeepQuotedTextAndSecondsWhenAsked)
    {
        const LocaleInfo& english = *findLocale("en-US");
        const SystemTime time = at(2026, 2, 3, 14, 7, 5);
        EXPECT_EQ(toUtf8(formatTime(time, 0, english)), "2:07:05 PM");
        // "hh" pads 2 to 02, the quoted h is copied as text, and a single t gives only the first
        // letter of PM.
        EXPECT_EQ(toUtf8(formatTimePicture(time, u"hh'h'mm t", 0, english)), "02h07 P");
        // Leaving out the seconds also drops the colon before them. The doubled quote inside
        // quoted text stands for one apostrophe.
        EXPECT_EQ(toUtf8(formatTimePicture(time, u"H:mm:ss 'o''clock'", timeFormat::noSeconds, english)),
            "14:07 o'clock");
        EXPECT_EQ(toUtf8(formatDatePicture(time, u"yyyy-MM-dd '(y)'")), "2026-02-03 (y)");
        EXPECT_EQ(toUtf8(formatDatePicture(time, u"d/M/y")), "3/2/26");
    }

    TEST(Locale, TheUserLocaleComesFromTheRegistry)
    {
        // A fresh database holds no locale value yet, so the first check sees the default.
        RegistryTemporaryDatabase registry;
        EXPECT_EQ(userDefaultLocale().name, "en-US") << "a device without the value speaks English";

        ASSERT_EQ(writeUserLocale(findLocale("de-DE")->id), regSuccess);
        EXPECT_EQ(userDefaultLocale().name, "de-DE");
        // Without a locale argument the date follows the user's locale, here the German one just
        // written.
        EXPECT_EQ(toUtf8(formatShortDate(at(2026, 12, 24, 0, 0, 0))), "24.12.2026");

        // Writing does not check the id against the offered locales, so this succeeds. The
        // fallback to English happens on reading.
        ASSERT_EQ(writeUserLocale(0x0411), regSuccess);
        EXPECT_EQ(userDefaultLocale().name, "en-US") << "a locale the device does not offer";

        RegistryHandle key;
        ASSERT_EQ(regOpenKey(RegistryRoot::localMachine, localeKey, key), regSuccess);
        // One UTF-16 unit as bytes. It is written straight through the registry call, because
        // writeUserLocale takes an id and could not store a string here.
        const std::uint8_t text[] = { 'x', 0 };
        ASSERT_EQ(regSetValue(key, userLocaleValue, regSz, text), regSuccess);
        EXPECT_EQ(userDefaultLocale().name, "en-US") << "a value of the wrong type";
    }

} // namespace
} // namespace kv::kernel
