// The status display and the sounds of the locked screen on a running device: a probe program runs
// one lock as the lock cycle does, with counter values the test writes to a file, over a window of
// one colour; the tests let time pass, change the battery, and read the screen, the probe's paints
// and the device's sound log.

#include "common/Settings.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

#include <algorithm>
#include <array>
#include <functional>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using Orientation = emu::DeviceControl::Orientation;

    const fs::path programs = KV_SCENARIO_PROGRAMS;
    const fs::path defaultSounds = KV_DEFAULT_SOUNDS;
    constexpr std::u16string_view lockTitle = u"Korvalo";
    constexpr std::u16string_view programFolder = u"\\Program Files\\Korvalo";
    // Each name serves twice: as the file in the host folder of default sounds and as the file in
    // the program's Sounds folder on the device.
    constexpr std::array<std::string_view, 7> soundNames { "Lock.wav", "Shutdown.wav", "Message.wav",
        "Sms.wav", "Call.wav", "Mail.wav", "Button.wav" };
    // Has to equal the fill colour given to WindowProbe in SetUp, because drawnPixels counts
    // whatever differs from it as drawn by the lock.
    constexpr gfx::Pixel beneathColour = 0x556677;

    // One sound as the device played it: when, counted from the start of the lock, and which file.
    struct Played {
        std::uint32_t atMs;
        std::string file;

        friend bool operator==(const Played&, const Played&) = default;
    };

    void PrintTo(const Played& played, std::ostream* out)
    {
        *out << played.file << " at " << played.atMs << " ms";
    }

    // The counters as the probe hands them to the notification monitor.
    struct Counts {
        // The cases fill this struct by position, so the order of the fields matters: { 0, 1, 2, 1
        // } means no alerts, one missed call, two SMS and one e-mail. The vibrate bits may be
        // added together, and a case that leaves them out has no vibration.
        int alerts = 0;
        int missedCalls = 0;
        int sms = 0;
        int email = 0;
        unsigned vibrate = 0; // 1 alerts, 2 SMS, 4 missed calls, 8 e-mail
    };

    // Boots a device with the probe, the default sounds and a plain window beneath, and gives the
    // tests a clock that starts at the lock. lock() has to come before advanceTo() and before
    // times from played() or paints() are used, since all of them subtract the tick that it
    // stores. A test may lock again after killing the previous probe, which moves the zero point
    // to the new lock.
    class StatusDisplayTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            // A fatal assertion in the base SetUp returns from that function alone, so without
            // this check the setup would go on with a device that did not start.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(
                pushProgram(programs / "StatusProbe", std::u16string(programFolder) + u"\\StatusProbe.exe"));
            ASSERT_TRUE(pushProgram(programs / "WindowProbe", u"\\WindowProbe.exe"));
            for (const std::string_view name : soundNames)
                ASSERT_TRUE(pushProgram(defaultSounds / name,
                    std::u16string(programFolder) + u"\\Sounds\\" + kernel::toUtf16(std::string(name))));
            // At 640 × 640 the window covers the VGA screen in portrait (480 × 640) as well as in
            // landscape (640 × 480).
            auto beneath = run(u"\\WindowProbe.exe", u"window Beneath fill 556677 at 0 0 640 640");
            ASSERT_TRUE(beneath);
            ASSERT_TRUE(sync());
        }

        void setCounts(const Counts& counts)
        {
            // One line with the five numbers in the order of the struct: { 1, 4, 3, 12 } becomes
            // "1 4 3 12 0".
            ASSERT_TRUE(writeDeviceFile(u"\\StatusCounts.txt",
                std::to_string(counts.alerts) + " " + std::to_string(counts.missedCalls) + " "
                    + std::to_string(counts.sms) + " " + std::to_string(counts.email) + " "
                    + std::to_string(counts.vibrate) + "\n"));
        }

        void lock()
        {
            const auto status = device().status();
            ASSERT_TRUE(status);
            // Taken before the probe starts, so that its first paint and first sound count from 0
            // upwards and can't come out as negative times.
            lockStartTick_ = status.value().tickCount;
            lockPid_ = run(std::u16string(programFolder) + u"\\StatusProbe.exe");
            ASSERT_TRUE(lockPid_);
            ASSERT_TRUE(sync());
            // Looks for the title alone, so a lock window left over from an earlier probe would
            // satisfy it; tests that lock repeatedly kill the old probe first.
            ASSERT_TRUE(findWindow(lockTitle));
        }

        // The difference is taken in 32 unsigned bits, so it stays right even if the tick count
        // wraps around after the lock.
        std::uint32_t sinceLock() { return device().status().value().tickCount - lockStartTick_; }

        // Until `sinceLockMs` after the start of the lock.
        void advanceTo(std::uint32_t sinceLockMs)
        {
            const std::uint32_t now = sinceLock();
            // Time can't go back, and the unsigned subtraction below would turn a target already
            // passed into a wait of weeks. With 3500 ms gone and a target of 5000, the device
            // advances by 1500.
            ASSERT_LE(now, sinceLockMs);
            ASSERT_TRUE(advance(std::chrono::milliseconds(sinceLockMs - now)));
        }

        // Lists the device's whole sound log, not just the sounds of the latest lock. Sounds from
        // before that lock get wrapped, very large times, so a test that locks more than once has
        // to skip them by count. A sound that could not be played fails the test but stays in the
        // list.
        std::vector<Played> played()
        {
            std::vector<Played> list;
            auto sounds = device().sounds();
            // An EXPECT with a separate return, because a fatal assertion can't be used in a
            // function that returns a value.
            EXPECT_TRUE(sounds) << sounds.error();
            if (!sounds)
                return list;
            for (const emu::SoundPlayed& sound : sounds.value()) {
                EXPECT_TRUE(sound.failure.empty()) << kernel::toUtf8(sound.path) << ": " << sound.failure;
                list.push_back({ sound.tickCount - lockStartTick_, kernel::toUtf8(sound.path) });
            }
            return list;
        }

        // Device ticks of the probe's paints, counted from the start of the lock.
        std::vector<std::uint32_t> paints()
        {
            std::vector<std::uint32_t> ticks;
            // The probe writes the tick in hexadecimal after the six characters of "paint ":
            // "paint 1f4" is tick 500, from which the start of the lock is then subtracted. Other
            // lines of the log are skipped.
            for (const std::string& line : deviceFileLines(u"\\StatusProbe.log"))
                if (line.rfind("paint ", 0) == 0)
                    ticks.push_back(
                        static_cast<std::uint32_t>(std::stoul(line.substr(6), nullptr, 16)) - lockStartTick_);
            return ticks;
        }

        gfx::Bitmap screenshot(const std::string& name)
        {
            const fs::path file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            return gfx::loadImageFile(file);
        }

        // Pixels of the area that show something else than the window beneath.
        static int drawnPixels(const gfx::Bitmap& shot, const gfx::Rect& area)
        {
            // Each comparison adds 0 or 1. The mask takes away the bits that are not part of the
            // colour, which could otherwise make equal colours differ.
            int drawn = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    drawn += (shot.surface().at(x, y) & gfx::kPixelMask) != beneathColour;
            return drawn;
        }

        static std::string defaultSound(std::string_view name)
        {
            return kernel::toUtf8(programFolder) + "\\Sounds\\" + std::string(name);
        }

        std::uint32_t lockStartTick_ = 0;
        // Kept so that a test with several cases can kill one probe before it starts the next.
        std::optional<std::uint32_t> lockPid_;
    };

    TEST_F(StatusDisplayTest, BatteryAndMemoryAppearOnlyAfterTheFirstThreeSeconds)
    {
        Settings settings;
        // Without the time and the date, nothing but the corners should be drawn, which lets the
        // last check demand an untouched area above them.
        ASSERT_TRUE(settings.SetShowTime(false));
        ASSERT_TRUE(settings.SetShowDate(false));
        lock();
        // The bottom strip of the 480 × 640 screen, where both corners lie.
        const gfx::Rect corners { 0, 640 - 2 * 42, 480, 640 };
        ASSERT_TRUE(advance(2900ms));
        // The strip must still show the plain window here; this also proves that the pixels
        // counted 100 ms later are new.
        EXPECT_EQ(drawnPixels(screenshot("before"), corners), 0) << "the corners came before 3 s";
        ASSERT_TRUE(advance(100ms));
        const gfx::Bitmap after = screenshot("after");
        // The strip is split at x = 240, half of the width, so that one corner can't stand in for
        // the other.
        EXPECT_GT(drawnPixels(after, { 0, 640 - 2 * 42, 240, 640 }), 0) << "no battery corner";
        EXPECT_GT(drawnPixels(after, { 240, 640 - 2 * 42, 480, 640 }), 0) << "no memory corner";
        EXPECT_EQ(drawnPixels(after, { 0, 0, 480, 640 - 2 * 42 }), 0) << "more than the corners drawn";
    }

    TEST_F(StatusDisplayTest, AnUnknownBatteryLevelShowsAsFull)
    {
        Settings settings;
        ASSERT_TRUE(settings.SetShowTime(false));
        ASSERT_TRUE(settings.SetShowDate(false));
        lock();
        // Past the 3 s before which the corners are not drawn.
        ASSERT_TRUE(advance(3500ms));
        const gfx::Rect corner = gfx::Rect::fromSize(0, 640 - 2 * 42, 240, 2 * 42);
        // Sets a level, gives the probe 300 ms to repaint, and returns the colours of the battery
        // corner row by row. Both the host file of the screenshot and the comparison depend on the
        // percentage being passed, so each level gets its own picture.
        const auto cornerAt = [&](std::uint8_t percent) {
            EXPECT_TRUE(device().setBattery(percent));
            EXPECT_TRUE(advance(300ms));
            const gfx::Bitmap shot = screenshot("battery-" + std::to_string(percent));
            std::vector<gfx::Pixel> pixels;
            for (int y = corner.top; y < corner.bottom; ++y)
                for (int x = corner.left; x < corner.right; ++x)
                    pixels.push_back(shot.surface().at(x, y) & gfx::kPixelMask);
            return pixels;
        };
        const std::vector<gfx::Pixel> full = cornerAt(100);
        // Besides showing that one percent changes the picture, this step puts a different image
        // on the screen. Going straight from 100 to 255, a corner that was not repainted would
        // pass as full.
        EXPECT_NE(cornerAt(99), full) << "the level is not shown";
        EXPECT_EQ(cornerAt(255), full) << "an unknown level does not show as 100";
    }

    TEST_F(StatusDisplayTest, TheClockIsRedrawnAMinuteAfterThePreviousRedrawAndAtOnceForTheBattery)
    {
        lock();
        // Late enough for the early paints, including the one at 3 s, to be in the log, so that
        // later paints can be counted against a fixed number.
        advanceTo(3500);
        const std::vector<std::uint32_t> early = paints();
        ASSERT_FALSE(early.empty());
        // The last early paint is the memory reading's at 3 s; the timed redraw before it set the minute.
        const std::uint32_t timedRedraw
            = *std::find_if(early.begin(), early.end(), [](std::uint32_t at) { return at > 0; });
        // The search above skips paints at 0 ms, the tick of the lock itself. If the paint it
        // found were at 3 s or later, it would be the one for the memory reading and the minute
        // would be measured from the wrong point.
        ASSERT_LT(timedRedraw, 3000u);

        // Whole seconds of the local time count: the minute is up within the second after 59 s.
        advanceTo(timedRedraw + 59000);
        EXPECT_EQ(paints(), early) << "redrawn within the minute";
        // 60 s plus one period of the 200 ms timer, which may notice the full minute that much
        // late.
        advanceTo(timedRedraw + 60200);
        ASSERT_EQ(paints().size(), early.size() + 1) << "not redrawn a minute after the previous redraw";

        advanceTo(timedRedraw + 70000);
        // Ten seconds into the new minute, far from the next timed redraw, so an extra paint
        // within 200 ms can come from the battery alone.
        ASSERT_TRUE(device().setBattery(42));
        ASSERT_TRUE(advance(200ms));
        ASSERT_EQ(paints().size(), early.size() + 2) << "not redrawn for the battery";
        EXPECT_LE(paints().back(), timedRedraw + 70200);
    }

    // Each case sets both settings anew, locks, and compares the sounds added since the previous
    // case. The third case names a file that is never put on the device, so the default has to
    // step in; the fourth has a file that exists, so that silence can only come from the switch.
    TEST_F(StatusDisplayTest, TheLockSoundIsTheChosenFileOrTheProgramsDefault)
    {
        struct Case {
            const char* name;
            bool soundLock;
            std::u16string lockFile;
            bool fileExists;
            std::vector<std::string> expected;
        };
        const std::vector<Case> cases {
            { "empty setting", true, u"", false, { defaultSound("Lock.wav") } },
            { "chosen file", true, u"\\My Documents\\Bell.wav", true, { "\\My Documents\\Bell.wav" } },
            { "chosen file deleted", true, u"\\My Documents\\Gone.wav", false, { defaultSound("Lock.wav") } },
            { "sound off", false, u"\\My Documents\\Bell.wav", true, {} },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            Settings settings;
            ASSERT_TRUE(settings.SetSoundLock(test.soundLock));
            ASSERT_TRUE(settings.SetLockFile(test.lockFile));
            if (test.fileExists) {
                // The content is that of another default sound; what the test compares is the
                // path, not what is heard.
                ASSERT_TRUE(pushProgram(defaultSounds / "Mail.wav", test.lockFile));
            }
            // The device's log keeps the sounds of earlier cases, so their number is noted here
            // and as many entries are dropped from the front after the lock.
            const std::size_t before = played().size();
            lock();
            std::vector<std::string> files;
            for (const Played& sound : played())
                files.push_back(sound.file);
            files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(before));
            EXPECT_EQ(files, test.expected);
            // Removes the old lock window, which the next lock() would otherwise find in place of
            // its own.
            ASSERT_TRUE(device().kill(*lockPid_));
            ASSERT_TRUE(sync());
        }
    }

    TEST_F(StatusDisplayTest, ThePowerOffSoundEndsBeforeThePowerKey)
    {
        Settings settings;
        // Leaves the power-off sound as the one entry expected in the log.
        ASSERT_TRUE(settings.SetSoundLock(false));
        ASSERT_TRUE(settings.SetAutoOff(true));
        ASSERT_TRUE(settings.SetAutoOffDelay(30));
        ASSERT_TRUE(settings.SetSoundAutoOff(true));
        lock();
        advanceTo(30000);
        // Compared with the exact tick: the delay of 30 s ends at 30000 ms and the sound starts in
        // that same millisecond.
        EXPECT_EQ(played(), (std::vector<Played> { { 30000, defaultSound("Shutdown.wav") } }));
        const auto power = [this] { return device().status().value().powerState; };
        // The sound has just begun, so the device must still be on. The 800 ms that follow leave
        // time for the sound to end and for the power key to take effect.
        EXPECT_EQ(power(), u"on") << "switched off while the sound played";
        ASSERT_TRUE(advance(800ms));
        EXPECT_EQ(power(), u"suspend");
    }

    // Each case starts from zero counters and a dark screen, raises one counter, and reads the
    // power state after the repaint. E-mail comes with its display switched on, so a screen that
    // stays dark is not due to a hidden counter.
    TEST_F(StatusDisplayTest, ARiseOfAlertsMissedCallsOrSmsTurnsADarkScreenOnButMailDoesNot)
    {
        struct Case {
            const char* name;
            Counts counts;
            std::u16string powerAfter;
        };
        const Case cases[] = {
            { "e-mail", { 0, 0, 0, 1 }, u"unattended" },
            { "alert", { 1, 0, 0, 0 }, u"on" },
            { "missed call", { 0, 1, 0, 0 }, u"on" },
            { "SMS", { 0, 0, 1, 0 }, u"on" },
        };
        Settings settings;
        ASSERT_TRUE(settings.SetShowAlarm(true));
        ASSERT_TRUE(settings.SetShowMessage(true));
        ASSERT_TRUE(settings.SetShowCallInf(true));
        ASSERT_TRUE(settings.SetShowEmail(true));
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            // Written before the lock, so that the later value is a rise from zero and not a count
            // left by the previous case.
            setCounts({});
            lock();
            ASSERT_TRUE(advance(3500ms));
            // Asleep, then woken by an alarm with the screen dark.
            ASSERT_TRUE(device().power(emu::PowerAction::off));
            ASSERT_TRUE(device().addAlarm(device().status().value().localTimeMs + 60000, u"Wake", u""));
            ASSERT_TRUE(advance(60s));
            // Without this state the checks below would mean little: a screen already on would
            // pass three of the cases.
            ASSERT_EQ(device().status().value().powerState, u"unattended");
            setCounts(test.counts);
            // The change of level makes the locked screen repaint, and with that the new counters
            // are noticed. They have to be in the file first.
            ASSERT_TRUE(device().setBattery(50));
            ASSERT_TRUE(advance(300ms));
            EXPECT_EQ(device().status().value().powerState, test.powerAfter);
            ASSERT_TRUE(device().kill(*lockPid_));
            // Back to 100, so that setting 50 in the next case is a change again, and the screen
            // on for the next lock.
            ASSERT_TRUE(device().setBattery(100));
            ASSERT_TRUE(device().power(emu::PowerAction::on));
            ASSERT_TRUE(sync());
        }
    }

    // A moment of a notification case: from `atMs` after the start of the lock the counters read
    // `counts` (and the notification sound setting changes when given); the battery level changes with
    // it, which repaints the locked screen within 200 ms.
    struct CountsEvent {
        std::uint32_t atMs;
        Counts counts;
        // Left empty, the setting stays as it was; it is not a request to switch the sound off.
        std::optional<bool> notifySound = std::nullopt;
    };

    // Events must be in order of time and `untilMs` must not lie before the last one, because
    // advanceTo() refuses to go back. The expected files are bare names that the test completes
    // with the program's sound folder. Every sound up to `untilMs` has to be listed, since the
    // numbers are compared too.
    struct SoundCase {
        const char* name;
        bool repeatSound;
        Counts atLock;
        std::vector<CountsEvent> events;
        std::uint32_t untilMs;
        // Each sound with the earliest time it may start; it must start within 300 ms after it.
        std::vector<Played> expected;
        // Counts completed vibrations of 2000 ms. In the vibrate case the flag 2 stands for SMS:
        // the SMS at 5000 vibrates, the e-mail at 10000 does not, so the number is 1.
        int vibrations = 0;
    };

    void PrintTo(const SoundCase& test, std::ostream* out)
    {
        *out << test.name;
    }

    class NotificationSoundTest : public StatusDisplayTest,
                                  public ::testing::WithParamInterface<SoundCase> { };

    // Plays the events of a case against one lock and compares the sound log with the list. For
    // one unread SMS with repeat on, the first paint plays it at 0, the paint at 400 starts the 20
    // s timer, and repeats follow at 20400 and 40400. The count is 0 from 50000 on, and no sound
    // may come at 60400.
    TEST_P(NotificationSoundTest, PlaysWhatTheCountersAsk)
    {
        const SoundCase& test = GetParam();
        Settings settings;
        // The lock sound would otherwise be the first entry of the log and shift all the others.
        ASSERT_TRUE(settings.SetSoundLock(false));
        ASSERT_TRUE(settings.SetShowAlarm(true));
        ASSERT_TRUE(settings.SetShowMessage(true));
        ASSERT_TRUE(settings.SetShowCallInf(true));
        ASSERT_TRUE(settings.SetShowEmail(true));
        ASSERT_TRUE(settings.SetShowNotifySound(true));
        ASSERT_TRUE(settings.SetShowRepeatSound(test.repeatSound));
        setCounts(test.atLock);
        lock();
        // Goes down by one with every event, so that each event is a real change of level and
        // causes a repaint: 90 for the first, 89 for the second.
        std::uint8_t battery = 90;
        for (const CountsEvent& event : test.events) {
            advanceTo(event.atMs);
            // Counters and setting come before the battery change, as the repaint it causes is
            // where they take effect.
            setCounts(event.counts);
            if (event.notifySound) {
                ASSERT_TRUE(settings.SetShowNotifySound(*event.notifySound));
            }
            ASSERT_TRUE(device().setBattery(battery--));
        }
        advanceTo(test.untilMs);

        const std::vector<Played> actual = played();
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(actual.size(), test.expected.size()) << testing::PrintToString(actual);
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "sound " << i << " of " << testing::PrintToString(actual));
            EXPECT_EQ(actual[i].file, defaultSound(test.expected[i].file));
            // A start may be up to 300 ms late, which leaves room for the 200 ms timer, but not
            // early: a sound expected at 20400 may start from 20400 to 20700.
            EXPECT_GE(actual[i].atMs, test.expected[i].atMs);
            EXPECT_LE(actual[i].atMs, test.expected[i].atMs + 300);
        }
        const auto log = eventLog();
        // Compares whole log lines, so a vibration of another length is not counted.
        EXPECT_EQ(std::count(log.begin(), log.end(), "vibration off after 2000 ms"), test.vibrations);
    }

    // The first paint comes at once and the first timed repaint with the 200 ms timer after it (at
    // 400 ms when the first paint played a sound); the memory reading repaints at 3 s. A counter's
    // repeat timer starts at the paint after the one that saw it rise, as only then is it a count of
    // the previous paint.
    INSTANTIATE_TEST_SUITE_P(Sounds, NotificationSoundTest,
        ::testing::Values(SoundCase { "unread at lock: an SMS plays at the first paint, an alert does not",
                              false, { 1, 0, 1, 0 }, {}, 10000, { { 0, "Sms.wav" } } },
            SoundCase { "rises play once each, in the order missed calls, SMS, e-mail", false, {},
                { { 5000, { 0, 0, 2, 0 } }, { 8000, { 0, 1, 2, 1 } } }, 12000,
                { { 5000, "Sms.wav" }, { 8000, "Call.wav" }, { 8620, "Mail.wav" } } },
            SoundCase { "one unread SMS repeats every 20 s and stops at the paint after it is read", true,
                { 0, 0, 1, 0 }, { { 50000, { 0, 0, 0, 0 } }, { 55000, { 0, 0, 0, 0 } } }, 100000,
                { { 0, "Sms.wav" }, { 20400, "Sms.wav" }, { 40400, "Sms.wav" } } },
            SoundCase { "unread alerts and SMS: only the alert sound repeats", true, {},
                { { 5000, { 1, 0, 1, 0 } }, { 6000, { 1, 0, 1, 0 } } }, 50000,
                { { 5000, "Message.wav" }, { 5390, "Sms.wav" }, { 26000, "Message.wav" },
                    { 46000, "Message.wav" } } },
            SoundCase { "with the notification sound off nothing plays and the repeat stops", true,
                { 0, 0, 1, 0 }, { { 30000, { 0, 0, 2, 0 }, false }, { 35000, { 1, 1, 3, 1 } } }, 80000,
                { { 0, "Sms.wav" }, { 20400, "Sms.wav" } } },
            SoundCase { "a vibrate flag vibrates after the sound", false, {},
                { { 5000, { 0, 0, 1, 0, 2 } }, { 10000, { 0, 0, 1, 1, 2 } } }, 15000,
                { { 5000, "Sms.wav" }, { 10000, "Mail.wav" } }, 1 }),
        [](const auto& param) { return "Case" + std::to_string(param.index); });

    struct GoldenCase {
        std::string profile;
        bool landscape;
        std::string name; // of the golden image
        int place;
        bool shadow;
        // Blue is the highest of the three bytes: 0x00802000 is blue 0x80, green 0x20 and no red,
        // a dark blue, and 0x000000C0 is red.
        std::uint32_t textColour; // 0x00BBGGRR
        bool time;
        bool date;
        // Not the order of Counts, where missed calls come second and e-mail last; a list copied
        // from one to the other would switch on the wrong counters.
        std::array<bool, 4> counters; // alerts, e-mail, SMS, missed calls
        // Without the battery corner the memory text still goes over its image in the text colour.
        bool battery = true;
    };

    void PrintTo(const GoldenCase& test, std::ostream* out)
    {
        *out << test.name;
    }

    // Takes the device profile from the case, so the screen size is settled when the device is set
    // up, while the orientation is changed later in the test body.
    class StatusDisplayGoldenTest : public StatusDisplayTest,
                                    public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
    };

    TEST_P(StatusDisplayGoldenTest, PlacesColoursAndShadows)
    {
        const GoldenCase& test = GetParam();
        if (test.landscape) {
            // Turned before the lock, so the display is laid out for landscape from its first
            // paint and no redraw after a turn gets into the picture.
            ASSERT_TRUE(device().rotate(Orientation::landscape));
            ASSERT_TRUE(sync());
        }
        Settings settings;
        ASSERT_TRUE(settings.SetSoundLock(false));
        ASSERT_TRUE(settings.SetInfoPlace(test.place));
        ASSERT_TRUE(settings.SetShowShadow(test.shadow));
        ASSERT_TRUE(settings.SetTextColor(test.textColour));
        ASSERT_TRUE(settings.SetShowTime(test.time));
        ASSERT_TRUE(settings.SetShowDate(test.date));
        ASSERT_TRUE(settings.SetShowAlarm(test.counters[0]));
        ASSERT_TRUE(settings.SetShowEmail(test.counters[1]));
        ASSERT_TRUE(settings.SetShowMessage(test.counters[2]));
        ASSERT_TRUE(settings.SetShowCallInf(test.counters[3]));
        ASSERT_TRUE(settings.SetShowBatt(test.battery));
        // Four different values, so that a counter shown in another's place changes the picture: 1
        // alert, 4 missed calls, 3 SMS and 12 e-mails. The last one has two digits, which also
        // tests a wider number.
        setCounts({ 1, 4, 3, 12 });
        ASSERT_TRUE(device().setBattery(87));
        lock();
        // Long enough for the battery and memory corners, which come at 3 s, to be in the picture.
        ASSERT_TRUE(advance(3500ms));
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "status-display-" + test.name));
    }

    // The tests are named by index, as the names of the images contain hyphens, which GoogleTest
    // does not accept in a test name.
    INSTANTIATE_TEST_SUITE_P(Screens, StatusDisplayGoldenTest,
        // The first case has the default colours: black text, white shadow.
        ::testing::Values(GoldenCase { "vga", false, "vga-portrait-top", 0, false, 0x00000000, true, true,
                              { true, true, true, true } },
            GoldenCase { "vga", true, "vga-landscape-middle", 1, true, 0x00802000, true, true,
                { false, true, true, false } },
            GoldenCase { "qvga", false, "qvga-portrait-bottom", 2, true, 0x000000C0, true, false,
                { true, false, true, true } },
            GoldenCase { "qvga", true, "qvga-landscape-bottom", 2, false, 0x00006000, false, true,
                { false, false, false, true }, false }),
        [](const auto& param) { return "Case" + std::to_string(param.index); });

} // namespace
} // namespace kv::test
