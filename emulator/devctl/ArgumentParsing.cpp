/*
 * Converts between the text of a command line and the values passed to the device: durations,
 * local times, numbers, paths and joined arguments. The parsers report bad input with an empty
 * optional and leave the wording of the error to the caller. Their digits go through one shared
 * helper that refuses leftovers and overflow, while each parser checks signs, separators and
 * ranges around it. Times are signed 64-bit milliseconds throughout, and the functions share no
 * state.
 */
#include "emulator/devctl/ArgumentParsing.h"

#include "platform/kernel/TextConversion.h"

#include <array>
#include <cctype>
#include <charconv>
#include <limits>

namespace kv::emu::devctl {

namespace {

    // from_chars stops at the first character it cannot use, so the end pointer is compared as
    // well: "12x" is refused instead of read as 12. A value too large for Number is refused too.
    // For signed types a leading minus is accepted, so callers that forbid one have to check the
    // digits first.
    template<typename Number> std::optional<Number> parseDigits(std::string_view text, int base = 10)
    {
        Number value {};
        if (text.empty())
            return std::nullopt;
        auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (error != std::errc() || next != text.data() + text.size())
            return std::nullopt;
        return value;
    }

} // namespace

std::optional<std::chrono::milliseconds> parseDuration(std::string_view text)
{
    struct Unit {
        std::string_view suffix;
        std::int64_t milliseconds;
    };
    // "ms" before "m" so that the longer suffix wins.
    static constexpr std::array<Unit, 4> units
        = { { { "ms", 1 }, { "s", 1000 }, { "m", 60'000 }, { "h", 3'600'000 } } };
    if (text.empty())
        return std::nullopt;
    std::int64_t total = 0;
    // Each round takes one number and its unit. "1m30s" adds 60000 and then 30000, giving 90000.
    // Units may come in any order and may repeat.
    while (!text.empty()) {
        std::size_t digits = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        // Without a leading digit, as in "m" or "-5s", the slice is empty and parseDigits refuses
        // it.
        auto amount = parseDigits<std::int64_t>(text.substr(0, digits));
        if (!amount)
            return std::nullopt;
        text.remove_prefix(digits);
        const Unit* matched = nullptr;
        for (const Unit& unit : units) {
            if (text.starts_with(unit.suffix)) {
                matched = &unit;
                break;
            }
        }
        // A bare number such as "40" ends up here, since the empty rest starts with no suffix.
        if (!matched)
            return std::nullopt;
        text.remove_prefix(matched->suffix.size());
        constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
        // Tested before multiplying, because signed overflow is undefined. The division rounds
        // down, so an amount that passes keeps the new total within the limit.
        if (*amount > (limit - total) / matched->milliseconds)
            return std::nullopt;
        total += *amount * matched->milliseconds;
    }
    return std::chrono::milliseconds(total);
}

// A space is accepted in place of the T. The length check comes first, so the fixed positions read
// below all exist.
std::optional<std::int64_t> parseLocalTime(std::string_view text)
{
    // Exactly YYYY-MM-DDTHH:MM:SS.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ')
        || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t position, std::size_t length) -> std::optional<int> {
        std::string_view digits = text.substr(position, length);
        // The characters are tested one by one because parseDigits<int> would accept a sign, as in
        // "-5" for a month.
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        }
        return parseDigits<int>(digits);
    };
    auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    std::chrono::year_month_day date { std::chrono::year(*year),
        std::chrono::month(static_cast<unsigned>(*month)), std::chrono::day(static_cast<unsigned>(*day)) };
    // date.ok() knows the length of each month, so 2026-02-30 is refused. A leap second, written
    // as 60, is refused too.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    auto days = std::chrono::sys_days(date).time_since_epoch();
    auto time
        = days + std::chrono::hours(*hour) + std::chrono::minutes(*minute) + std::chrono::seconds(*second);
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

std::string formatLocalTime(std::int64_t localTimeMs)
{
    using namespace std::chrono;
    sys_time<milliseconds> moment { milliseconds(localTimeMs) };
    // floor rounds towards the past, which keeps the time of day from going negative before 1970:
    // -1 becomes 1969-12-31T23:59:59.999.
    auto day = floor<days>(moment);
    year_month_day date { day };
    hh_mm_ss<milliseconds> time { moment - day };
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02lld",
        static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
        static_cast<long long>(time.seconds().count()));
    std::string out(buffer, static_cast<std::size_t>(length));
    if (auto fraction = time.subseconds().count(); fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%03lld", static_cast<long long>(fraction));
        out += buffer;
    }
    return out;
}

// Leading zeros do not mean octal: "010" is 10. "0x" alone leaves no digits and is refused.
std::optional<std::uint32_t> parseUnsigned32(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        return parseDigits<std::uint32_t>(text.substr(2), 16);
    return parseDigits<std::uint32_t>(text);
}

std::u16string toDevicePath(std::string_view text)
{
    std::u16string path = kernel::toUtf16(text);
    for (char16_t& unit : path) {
        if (unit == u'/')
            unit = u'\\';
    }
    return path;
}

std::u16string joinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // An empty argument has to be written as a quoted pair, or it would vanish between the
        // spaces.
        bool needsQuotes = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        if (!needsQuotes) {
            line += argument;
            continue;
        }
        // Backslashes are literal except before a quote, where they are doubled.
        line += '"';
        // Counts backslashes not yet written, since the character after them decides how many are
        // needed. For a\"b one is pending when the quote arrives, so 1 * 2 + 1 = 3 are written
        // before it.
        std::size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"')
                line.append(backslashes * 2 + 1, '\\');
            else
                line.append(backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Backslashes at the end stand before the closing quote, so they are doubled to keep it
        // from being read as escaped.
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return kernel::toUtf16(line);
}

} // namespace kv::emu::devctl
