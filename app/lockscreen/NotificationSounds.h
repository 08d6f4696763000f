#pragma once

// The sounds of the locked screen's counters: a rise of a counter plays its kind's sound (and
// vibrates when the user's notification settings ask for it), and while notifications stay unread
// one repeat timer of the locked screen (5 to 8) plays its kind's sound again every 20 s. The
// counts of the previous paint and whether a repeat timer runs are kept for the whole process,
// which is one lock period.

#include <array>
#include <cstdint>

namespace kv {

class LockDialog;
class NotificationMonitor;
class Settings;

// The counters in the order their sounds are decided: alerts, missed calls, SMS, e-mail.
struct CounterValues {
    std::uint32_t alerts = 0;
    std::uint32_t missedCalls = 0;
    std::uint32_t sms = 0;
    std::uint32_t email = 0;
};

class NotificationSounds {
public:
    static constexpr std::uint32_t repeatPeriodMs = 20000;
    static constexpr std::uint32_t vibrationMs = 2000;

    // The counts of the previous paint; alerts that exist when the first paint comes are not new.
    static const CounterValues& last();
    static void takeInitialAlerts(std::uint32_t alerts);
    static bool repeatActive();

    // Right after the status display has read the counts: plays the sounds of the counters that
    // rose and starts or stops the repeat timer.
    static void afterCountsRead(
        LockDialog& screen, NotificationMonitor& monitor, Settings& settings, const CounterValues& counts);
    // Then the counts become those of the previous paint.
    static void remember(const CounterValues& counts);

    // A repeat timer (5 to 8) fired: wakes the display and plays its kind's sound again.
    static void repeat(LockDialog& screen, NotificationMonitor* monitor, std::uint32_t timerId);
    static bool isRepeatTimer(std::uint32_t timerId);
};

} // namespace kv
