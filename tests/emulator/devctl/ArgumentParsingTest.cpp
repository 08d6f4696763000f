/*
 * Checks the helpers that turn command-line text into durations, local times, numbers, program
 * command lines and device paths. The parsers return an optional, so bad text gives no value
 * instead of a zero that could pass for real input. The tests share no state and need no running
 * device.
 */
#include "emulator/devctl/ArgumentParsing.h"

#include <gtest/gtest.h>

namespace kv::emu::devctl {
namespace {

    using std::chrono::milliseconds;

    TEST(ParseDuration, AcceptsUnitsAndJoinedParts)
    {
        struct Case {
            const char* text;
            std::int64_t milliseconds;
        };
        // Joined parts are added up: 1h1m1s1ms is 3600000 + 60000 + 1000 + 1 = 3661001.
        const Case cases[] = {
            { "40s", 40'000 },
            { "4m", 240'000 },
            { "200ms", 200 },
            { "1h", 3'600'000 },
            { "1m30s", 90'000 },
            { "0s", 0 },
            { "1h1m1s1ms", 3'661'001 },
        };
        for (const Case& c : cases) {
            auto parsed = parseDuration(c.text);
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->count(), c.milliseconds) << c.text;
        }
    }

    TEST(ParseDuration, RefusesWhatIsNotADuration)
    {
        // The last two overflow at different steps. The twenty nines do not fit in 64 bits at all,
        // while 9223372036854775807 does fit and overflows only when hours are turned into
        // milliseconds.
        for (const char* text : { "", "40", "s", "-5s", "4 m", "4M", "1.5s", "10x", "5s3",
                 "99999999999999999999h", "9223372036854775807h" })
            EXPECT_FALSE(parseDuration(text)) << text;
    }

    TEST(LocalTime, ParsesAndFormatsTheSameInstant)
    {
        auto parsed = parseLocalTime("2026-12-16T08:00:00");
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, 1797408000000); // 2026-12-16 08:00 as if UTC
        EXPECT_EQ(formatLocalTime(*parsed), "2026-12-16T08:00:00");
        // Milliseconds are written only when there are some; the whole second above has no
        // fraction.
        EXPECT_EQ(formatLocalTime(*parsed + 250), "2026-12-16T08:00:00.250");
        EXPECT_EQ(parseLocalTime("2024-02-29T23:59:59"), std::optional<std::int64_t>(1709251199000));
    }

    TEST(LocalTime, RefusesImpossibleOrMalformedTimes)
    {
        // 2026 is not a leap year, so 29 February is refused here though 2024 has it. The "+6"
        // case keeps out a sign that a lenient number parser would take.
        for (const char* text : { "2026-02-29T00:00:00", "2026-13-01T00:00:00", "2026-12-32T00:00:00",
                 "2026-12-16T24:00:00", "2026-12-16T08:60:00", "2026-12-16T08:00", "2026-12-16",
                 "2026-1-16T08:00:00", "2026-12-16T08:00:00Z", "2026-12-+6T08:00:00" })
            EXPECT_FALSE(parseLocalTime(text)) << text;
    }

    TEST(ParseUnsigned32, DecimalHexAndLimits)
    {
        EXPECT_EQ(parseUnsigned32("42"), std::optional<std::uint32_t>(42));
        EXPECT_EQ(parseUnsigned32("0x1F"), std::optional<std::uint32_t>(31));
        EXPECT_EQ(parseUnsigned32("4294967295"), std::optional<std::uint32_t>(4294967295u));
        for (const char* text : { "", "4294967296", "-1", "12a", "0x", " 1" })
            EXPECT_FALSE(parseUnsigned32(text)) << text;
    }

    TEST(JoinCommandLine, QuotesOnlyWhatTheProgramWouldSplitDifferently)
    {
        struct Case {
            std::vector<std::string> arguments;
            std::u16string line;
        };
        const std::vector<Case> cases = {
            { {}, u"" },
            { { "startup" }, u"startup" },
            { { "a", "b c" }, u"a \"b c\"" },
            { { "" }, u"\"\"" },
            { { "say \"hi\"" }, u"\"say \\\"hi\\\"\"" },
            { { "C:\\dir\\", "x y\\" }, u"C:\\dir\\ \"x y\\\\\"" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(joinCommandLine(c.arguments), c.line);
    }

    TEST(ToDevicePath, TakesForwardSlashesAsBackslashes)
    {
        EXPECT_EQ(
            toDevicePath("/Program Files/Korvalo/Korvalo.exe"), u"\\Program Files\\Korvalo\\Korvalo.exe");
        EXPECT_EQ(toDevicePath("\\Windows"), u"\\Windows");
    }

} // namespace
} // namespace kv::emu::devctl
