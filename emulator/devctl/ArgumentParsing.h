#pragma once

// Parsing of the values devctl takes on its command line. Each parser accepts the whole
// text or nothing, so a typo is reported instead of half-read.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::emu::devctl {

// "40s", "4m", "200ms", "1h", or several joined ("1m30s"). Not negative, no bare numbers.
std::optional<std::chrono::milliseconds> parseDuration(std::string_view text);

// ISO 8601 local time "2026-12-16T08:00:00" to milliseconds since 1970-01-01 (as if UTC).
std::optional<std::int64_t> parseLocalTime(std::string_view text);
// The inverse, with milliseconds when there are any: "2026-12-16T08:00:00.250".
std::string formatLocalTime(std::int64_t localTimeMs);

// Decimal, or hexadecimal with 0x.
std::optional<std::uint32_t> parseUnsigned32(std::string_view text);

// A device path from the host shell: forward slashes become backslashes.
std::u16string toDevicePath(std::string_view text);

// The command line a device program receives: arguments joined by spaces, those with
// spaces or quotes quoted so that the program splits them back as given.
std::u16string joinCommandLine(const std::vector<std::string>& arguments);

} // namespace kv::emu::devctl
