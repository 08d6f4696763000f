// The file list's Size and Date texts.

#include "app/crypto/FilePickerDialog.h"
#include "platform/kernel/TextConversion.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

    // Each unit still includes its upper limit: 1024 stays in bytes and 1048576 stays "1024K".
    // Above that the division rounds down, so 2047 gives "1K" and one byte under 5M gives "4M". M
    // is the largest unit, however big the file.
    TEST(FilePickerTextTest, SizeIsBytesUpToOneKThenWholeKThenWholeM)
    {
        const std::pair<std::uint64_t, std::string> cases[] = {
            { 0, "0" },
            { 1024, "1024" },
            { 1025, "1K" },
            { 2047, "1K" },
            { 1048576, "1024K" },
            { 1048577, "1M" },
            { 5u * 1048576 - 1, "4M" },
            { 3ull << 40, "3145728M" },
        };
        for (const auto& [bytes, text] : cases)
            EXPECT_EQ(kernel::toUtf8(FilePickerDialog::sizeText(bytes)), text) << bytes;
    }

    TEST(FilePickerTextTest, DateIsHourMinuteMonthDayYearWithoutLeadingZeros)
    {
        kernel::SystemTime morning;
        morning.year = 2026;
        morning.month = 3;
        morning.day = 7;
        morning.hour = 9;
        morning.minute = 5;
        EXPECT_EQ(kernel::toUtf8(FilePickerDialog::dateText(morning)), "9:5 3/7/2026");
        // Copies the year from the first value and changes the rest, so all four remaining numbers
        // have two digits.
        kernel::SystemTime evening = morning;
        evening.month = 12;
        evening.day = 31;
        evening.hour = 23;
        evening.minute = 59;
        EXPECT_EQ(kernel::toUtf8(FilePickerDialog::dateText(evening)), "23:59 12/31/2026");
    }

} // namespace
} // namespace kv
