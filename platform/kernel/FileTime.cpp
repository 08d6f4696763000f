/*
 * Converts between Unix milliseconds, host timestamps and 100-nanosecond file times. The
 * conversions pass through Unix milliseconds, so anything finer than a millisecond is lost on the
 * way.
 */
#include "platform/kernel/FileTime.h"

#include "platform/kernel/DeviceFiles.h"

#include <sys/stat.h>

namespace kv::kernel {

namespace {

    constexpr std::int64_t intervalsPerMillisecond = 10'000;
    // Milliseconds from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t epochDifferenceMs = 11'644'473'600'000;

} // namespace

FileTime fileTimeFromUnixMs(std::int64_t millisecondsSinceEpoch)
{
    const std::int64_t since1601 = millisecondsSinceEpoch + epochDifferenceMs;
    // Times before 1601 are clamped to 0, as the unsigned count cannot hold them. Unix time 0
    // becomes 11,644,473,600,000 ms times 10,000, or 116,444,736,000,000,000 intervals.
    return FileTime { since1601 <= 0 ? 0 : static_cast<std::uint64_t>(since1601) * intervalsPerMillisecond };
}

std::int64_t unixMsFromFileTime(FileTime time)
{
    // Dividing while still unsigned brings even the largest count into signed range before the
    // cast.
    return static_cast<std::int64_t>(time.intervals / intervalsPerMillisecond) - epochDifferenceMs;
}

std::optional<FileTime> lastWriteTime(std::u16string_view devicePath)
{
    const auto hostPath = resolveDevicePath(devicePath);
    if (!hostPath)
        return std::nullopt;
    struct stat status { };
    if (::stat(hostPath->c_str(), &status) != 0)
        return std::nullopt;
    return fileTimeOf(status.st_mtim);
}

FileTime fileTimeOf(const timespec& hostTime)
{
    // tv_nsec counts forward even before 1970: -1 s with 500,000,000 ns gives -1000 + 500 = -500
    // ms.
    return fileTimeFromUnixMs(static_cast<std::int64_t>(hostTime.tv_sec) * 1000
        + static_cast<std::int64_t>(hostTime.tv_nsec) / 1'000'000);
}

FileTime toLocalFileTime(FileTime utc)
{
    return fileTimeFromUnixMs(unixMsFromFileTime(utc) + localOffsetMs());
}

SystemTime toSystemTime(FileTime time)
{
    return toSystemTime(unixMsFromFileTime(time));
}

} // namespace kv::kernel
