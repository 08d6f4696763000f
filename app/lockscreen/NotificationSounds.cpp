/*
 * Compares newly read counts with the previous ones, turning a rise into one sound and unread
 * items into a repeat timer. The order of calls matters: takeInitialAlerts before the first
 * afterCountsRead, and remember after it, because a rise can be seen only while the older counts
 * are still stored. The methods share one process-wide state, so a second LockDialog in the same
 * process would continue from the same counts. When a repeat timer fires, repeat finds the kind by
 * its timer number and plays it through the same helper as a new item.
 */
#include "app/lockscreen/NotificationSounds.h"

#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/PlaySoundFile.h"
#include "app/monitor/NotificationMonitor.h"
#include "common/Settings.h"

namespace kv {

namespace {

    // Pointers to members let the same loops serve every kind. Timer numbers must differ between
    // kinds, because repeat takes the first entry whose number matches.
    struct CounterKind {
        std::uint32_t CounterValues::*count;
        std::uint32_t repeatTimer;
        bool (Settings::*shown)();
        std::u16string (Settings::*soundFile)();
        std::u16string_view defaultSound;
        bool (NotificationMonitor::*vibrates)() const;
    };

    // In the order rises are played and the repeat timer is chosen.
    constexpr std::array<CounterKind, 4> kinds { {
        { &CounterValues::alerts, 5, &Settings::ShowAlarm, &Settings::NotifyFile, u"Message.wav",
            &NotificationMonitor::vibrateReminders },
        { &CounterValues::missedCalls, 7, &Settings::ShowCallInf, &Settings::CallFile, u"Call.wav",
            &NotificationMonitor::vibrateMissedCall },
        { &CounterValues::sms, 6, &Settings::ShowMessage, &Settings::SmsFile, u"Sms.wav",
            &NotificationMonitor::vibrateSms },
        { &CounterValues::email, 8, &Settings::ShowEmail, &Settings::MailFile, u"Mail.wav",
            &NotificationMonitor::vibrateEmail },
    } };

    struct ProcessState {
        CounterValues last;
        bool initialAlertsTaken = false;
        bool repeatActive = false;
    };

    ProcessState& state()
    {
        static ProcessState process;
        return process;
    }

    void stopAllRepeats(LockDialog& screen)
    {
        // repeatActive does not record whose timer is running, so the timers of all four kinds are
        // killed.
        for (const CounterKind& kind : kinds)
            screen.killTimer(kind.repeatTimer);
        state().repeatActive = false;
    }

    void play(Settings& settings, NotificationMonitor* monitor, const CounterKind& kind)
    {
        // A local copy, because PlaySoundFile overwrites it with the default path when the chosen
        // file is missing. That call returns after the sound has ended, so the vibration follows
        // the sound.
        std::u16string file = (settings.*kind.soundFile)();
        PlaySoundFile(file, kind.defaultSound);
        if (monitor && (monitor->*kind.vibrates)())
            monitor->vibrate(NotificationSounds::vibrationMs);
    }

} // namespace

const CounterValues& NotificationSounds::last()
{
    return state().last;
}

void NotificationSounds::takeInitialAlerts(std::uint32_t alerts)
{
    // Later calls change nothing. Only alerts get a starting value: the other counters begin at 0,
    // so missed calls already present at the first paint count as a rise.
    if (state().initialAlertsTaken)
        return;
    state().initialAlertsTaken = true;
    state().last.alerts = alerts;
}

bool NotificationSounds::repeatActive()
{
    return state().repeatActive;
}

void NotificationSounds::afterCountsRead(
    LockDialog& screen, NotificationMonitor& monitor, Settings& settings, const CounterValues& counts)
{
    ProcessState& process = state();
    if (!settings.ShowNotifySound()) {
        if (process.repeatActive)
            stopAllRepeats(screen);
        return;
    }
    for (const CounterKind& kind : kinds) {
        // Equal or falling counts stay silent, as do kinds hidden in the settings. The size of a
        // rise does not matter: SMS going from 1 to 4 sounds once.
        if (counts.*kind.count <= process.last.*kind.count || !(settings.*kind.shown)())
            continue;
        // A new item of this kind is announced now; its repeat starts again from here.
        if (process.repeatActive) {
            screen.killTimer(kind.repeatTimer);
            process.repeatActive = false;
        }
        play(settings, &monitor, kind);
    }
    if (settings.ShowRepeatSound()) {
        // Decided from the previous counts, not the new ones. If SMS goes from 0 to 1 with nothing
        // else unread, this call plays the sound, and the next one, after remember, sets timer 6.
        // The first match in table order wins: with 1 missed call and 3 SMS, timer 7 is set and
        // timer 6 is not.
        for (const CounterKind& kind : kinds) {
            if (process.last.*kind.count != 0 && (settings.*kind.shown)() && !process.repeatActive) {
                screen.setTimer(kind.repeatTimer, repeatPeriodMs);
                process.repeatActive = true;
            }
        }
        const CounterValues& last = process.last;
        if (last.alerts == 0 && last.missedCalls == 0 && last.sms == 0 && last.email == 0
            && process.repeatActive)
            stopAllRepeats(screen);
    } else if (process.repeatActive) {
        stopAllRepeats(screen);
    }
}

void NotificationSounds::remember(const CounterValues& counts)
{
    state().last = counts;
}

bool NotificationSounds::isRepeatTimer(std::uint32_t timerId)
{
    for (const CounterKind& kind : kinds)
        if (kind.repeatTimer == timerId)
            return true;
    return false;
}

void NotificationSounds::repeat(LockDialog& screen, NotificationMonitor* monitor, std::uint32_t timerId)
{
    for (const CounterKind& kind : kinds) {
        if (kind.repeatTimer != timerId)
            continue;
        screen.WakeDisplay();
        Settings settings;
        play(settings, monitor, kind);
        return;
    }
}

} // namespace kv
