/*
 * Supplies clock readings and sleeping from the device when there is a connection, and from the
 * host otherwise. Calendar times are signed milliseconds since the 1970 epoch; a local time is the
 * same count shifted by the zone offset, so the two calendar conversions know nothing of zones and
 * serve both kinds. Each query asks the clock afresh, so values that must agree have to come from
 * a single reply.
 */
#include "platform/kernel/Time.h"

#include "platform/kernel/DeviceConnection.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kv::kernel {

namespace {

    std::int64_t hostUtcMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    std::int64_t localFromUtc(std::int64_t utc)
    {
        const std::time_t seconds = static_cast<std::time_t>(utc / 1000);
        std::tm local {};
        ::localtime_r(&seconds, &local);
        // The offset is in seconds east of UTC and includes daylight saving: two hours ahead is
        // 7200, which adds 7,200,000 ms.
        return utc + static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
    }

    std::int64_t hostLocalMs()
    {
        return localFromUtc(hostUtcMs());
    }

    kv::ipc::TimeReply deviceTime(DeviceConnection& connection)
    {
        return connection.call(kv::ipc::GetTime {});
    }

} // namespace

SystemTime toSystemTime(std::int64_t millisecondsSinceEpoch)
{
    using namespace std::chrono;
    const sys_time<milliseconds> point { milliseconds(millisecondsSinceEpoch) };
    // Rounding down rather than towards zero keeps times before 1970 right: -1 ms falls on 31
    // December 1969 and leaves 23:59:59.999 as the clock part, never a negative one.
    const auto day = floor<days>(point);
    const year_month_day date { day };
    const hh_mm_ss clock { point - day };
    SystemTime time;
    time.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    time.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    time.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    // Sunday is 0 and Saturday is 6.
    time.dayOfWeek = static_cast<std::uint16_t>(weekday(day).c_encoding());
    time.hour = static_cast<std::uint16_t>(clock.hours().count());
    time.minute = static_cast<std::uint16_t>(clock.minutes().count());
    time.second = static_cast<std::uint16_t>(clock.seconds().count());
    time.milliseconds = static_cast<std::uint16_t>(clock.subseconds().count());
    return time;
}

std::int64_t fromSystemTime(const SystemTime& time)
{
    using namespace std::chrono;
    // The day of the week is not read, as the date alone decides it. The month must be 1 to 12; a
    // day past the end of its month runs on into the next, so 31 April counts as 1 May.
    const sys_days day { year(time.year) / month(time.month) / std::chrono::day(time.day) };
    const auto point = day + hours(time.hour) + minutes(time.minute) + seconds(time.second)
        + milliseconds(time.milliseconds);
    return duration_cast<milliseconds>(point.time_since_epoch()).count();
}

std::uint32_t tickCount()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        return deviceTime(*connection).tickCount;
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; unsigned
    // subtraction of two counts still gives the right interval across one wrap.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

SystemTime localTime()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        return toSystemTime(deviceTime(*connection).localTimeMs);
    return toSystemTime(hostLocalMs());
}

SystemTime systemTime()
{
    if (DeviceConnection* connection = DeviceConnection::current())
        return toSystemTime(deviceTime(*connection).systemTimeMs);
    return toSystemTime(hostUtcMs());
}

std::int64_t localOffsetMs()
{
    if (DeviceConnection* connection = DeviceConnection::current()) {
        // Both times come from one reply, so no time passing between two calls can slip into the
        // offset; the host path likewise samples the clock once.
        const kv::ipc::TimeReply reply = deviceTime(*connection);
        return reply.localTimeMs - reply.systemTimeMs;
    }
    const std::int64_t utc = hostUtcMs();
    return localFromUtc(utc) - utc;
}

void sleep(std::uint32_t milliseconds)
{
    if (DeviceConnection* connection = DeviceConnection::current()) {
        connection->call(kv::ipc::Sleep { milliseconds });
        return;
    }
    // `infinite` is a marker and not a duration, so it has to be caught before the ordinary sleep;
    // this branch never returns.
    if (milliseconds == infinite) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace kv::kernel
