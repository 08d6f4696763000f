#pragma once

// The handheld's file times: 100-nanosecond intervals since 1601-01-01, kept in UTC by the
// file system and turned into local time with the device's current zone bias, as the
// handheld's conversion call does (a file written in summer shows the winter offset in winter).

#include "platform/kernel/Time.h"

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace kv::kernel {

struct FileTime {
    std::uint64_t intervals = 0;

    friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

FileTime fileTimeFromUnixMs(std::int64_t millisecondsSinceEpoch);
std::int64_t unixMsFromFileTime(FileTime time);

// A host file time (a stat's modification time) as a file time.
FileTime fileTimeOf(const timespec& hostTime);

// The last time the file or folder was written, in UTC; nullopt when it is missing.
std::optional<FileTime> lastWriteTime(std::u16string_view devicePath);

FileTime toLocalFileTime(FileTime utc);
SystemTime toSystemTime(FileTime time);

} // namespace kv::kernel
