/*
 * Places alarms on an emulated device from the host side and checks when they come due. Both tests
 * read the device's local time, set alarms at millisecond offsets from it, move the clock with
 * advance and read the notification list back. One has the device switched off when the alarm
 * falls due; in the other a program rewrites the alarm first.
 */
#include "tests/scenarios/ServiceProbeTest.h"

#include "platform/kernel/TextConversion.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    class NotificationScenarioTest : public ServiceProbeTest { };

    TEST_F(NotificationScenarioTest, AnAlarmDueDuringSleepWakesTheDeviceAndIsListedAsDue)
    {
        const std::int64_t now = status().localTimeMs;
        auto early = device().addAlarm(now + 5 * 60'000, u"Meeting", u"CALENDAR.EXE");
        // Empty title and application text is replaced: the list below shows this alarm as "Alarm"
        // of Windows\clock.exe. At 60 minutes it is still pending when the clock stops at 5.
        auto late = device().addAlarm(now + 60 * 60'000, u"", u"");
        ASSERT_TRUE(early) << early.error();
        ASSERT_TRUE(late) << late.error();
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        ASSERT_TRUE(advance(5min));

        EXPECT_EQ(kernel::toUtf8(status().powerState), "unattended");
        auto list = device().notifications();
        ASSERT_TRUE(list) << list.error();
        ASSERT_EQ(list.value().size(), 2u);
        EXPECT_EQ(list.value()[0].handle, early.value());
        EXPECT_EQ(kernel::toUtf8(list.value()[0].application), "CALENDAR.EXE");
        EXPECT_TRUE(list.value()[0].due);
        EXPECT_EQ(kernel::toUtf8(list.value()[1].application), "Windows\\clock.exe");
        EXPECT_EQ(kernel::toUtf8(list.value()[1].title), "Alarm");
        EXPECT_FALSE(list.value()[1].due);
        EXPECT_TRUE(
            logged("notification " + std::to_string(early.value()) + " due: \"Meeting\" of CALENDAR.EXE"));
    }

    TEST_F(NotificationScenarioTest, AProgramRewritesAnAlarmLaterAndItComesDueThen)
    {
        const std::int64_t now = status().localTimeMs;
        auto alarm = device().addAlarm(now + 5 * 60'000, u"Meeting", u"CALENDAR.EXE");
        ASSERT_TRUE(alarm) << alarm.error();
        ASSERT_EQ(probe(u"defer 10"), 0);
        EXPECT_EQ(journalCount("deferred " + std::to_string(alarm.value())), 1u);

        // Six minutes is past the original 5, so an alarm still kept at its old time would show as
        // due here. Nine more minutes bring the total to 15, by which the rewritten one must be
        // due.
        ASSERT_TRUE(advance(6min));
        auto list = device().notifications();
        ASSERT_TRUE(list) << list.error();
        ASSERT_EQ(list.value().size(), 1u);
        EXPECT_EQ(list.value()[0].handle, alarm.value()) << "a rewrite keeps the handle";
        EXPECT_FALSE(list.value()[0].due) << "the old time still counted";
        ASSERT_TRUE(advance(9min));
        list = device().notifications();
        ASSERT_TRUE(list) << list.error();
        EXPECT_TRUE(list.value()[0].due);
        EXPECT_EQ(kernel::toUtf8(list.value()[0].title), "Meeting");
    }

} // namespace
} // namespace kv::test
