// File times: the 1601 epoch, a file's last write and the conversion to local time.

#include "platform/kernel/FileTime.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/time.h>

namespace kv::kernel {
namespace {

    TEST(FileTime, EpochsAndBrokenDownTime)
    {
        // Intervals are 100 ns long. From 1601 to 1970 there are 11,644,473,600 seconds, and
        // 10,000,000 intervals in each give 116,444,736,000,000,000.
        EXPECT_EQ(fileTimeFromUnixMs(0).intervals, 116'444'736'000'000'000u);
        EXPECT_EQ(unixMsFromFileTime(FileTime { 116'444'736'000'000'000u }), 0);
        EXPECT_EQ(fileTimeFromUnixMs(-11'644'473'600'001).intervals, 0u) << "before 1601 is clamped";
        // 1199178000 seconds after 1970 is 09:00 UTC on 1 January 2008. The third field is the day
        // of the week counted from Sunday as 0, so 2 is Tuesday and the 1 after it is the day.
        const SystemTime time = toSystemTime(fileTimeFromUnixMs(1199178000000));
        EXPECT_EQ(time, (SystemTime { 2008, 1, 2, 1, 9, 0, 0, 0 }));
    }

    TEST(FileTime, LastWriteOfADeviceFileAndItsLocalTime)
    {
        kv::test::TemporaryFolder folder { "kv-file-time" };
        setDeviceRoots({ folder.path(), {} });
        const auto host = folder.path() / "Note.txt";
        std::ofstream(host) << "x";
        // utimes takes the access time first and the write time second. Only the second has the
        // half second, so the 500 ms expected below cannot come from the access time.
        const timeval times[2] = { { 1199178000, 0 }, { 1199178000, 500'000 } };
        ASSERT_EQ(::utimes(host.c_str(), times), 0);

        const auto written = lastWriteTime(u"\\note.TXT");
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(unixMsFromFileTime(*written), 1199178000500);
        // The difference is compared with the offset in force, not with a fixed number, so the
        // result does not depend on the machine's time zone.
        EXPECT_EQ(
            unixMsFromFileTime(toLocalFileTime(*written)) - unixMsFromFileTime(*written), localOffsetMs());
        EXPECT_EQ(lastWriteTime(u"\\missing.txt"), std::nullopt);
        setDeviceRoots({});
    }

} // namespace
} // namespace kv::kernel
