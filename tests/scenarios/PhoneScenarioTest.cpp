/*
 * Plays phone calls into the emulated device and checks what a line-monitoring program and the ROM
 * phone program make of them. Each test starts its programs first, injects call actions through
 * the device interface, syncs so that the programs have handled them, and then compares the
 * probe's journal, the call log, the windows or the registry with what is expected. The fixtures
 * build on one another and take the device profile as the test parameter, because the phone
 * behaves differently between profiles.
 */
#include "tests/harness/DeviceTest.h"

#include "platform/kernel/TextConversion.h"
#include "platform/phone/PimDatabase.h"

#include <sstream>

namespace kv::test {
namespace {

    constexpr std::u16string_view probePath = u"\\Program Files\\Scenario\\LineProbe.exe";

    // A device with the line probe pushed; the probe's journal read back line by line.
    class PhoneScenarioTest : public DeviceTest, public testing::WithParamInterface<std::string> {
    protected:
        // The test parameter is the profile name, so each test body runs once for every name in
        // the matching INSTANTIATE_TEST_SUITE_P.
        std::string profileName() const override { return GetParam(); }

        void SetUp() override
        {
            // A failed ASSERT in the base SetUp only returns from that function. Without the check
            // below, the push would go on against a device that did not come up.
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(std::filesystem::path(KV_SCENARIO_PROGRAMS) / "LineProbe", probePath));
        }

        void startProbe(std::u16string_view arguments = {})
        {
            ASSERT_TRUE(run(probePath, arguments));
            ASSERT_TRUE(sync());
        }

        // Performs one call action and waits for the device to settle, so a following action or
        // journal read sees its effects. It asserts success, so actions that are expected to be
        // refused call phoneCall directly instead.
        void callAndSettle(emu::CallAction action, std::u16string_view number = {}, bool data = false)
        {
            auto state = device().phoneCall(action, std::u16string(number), data);
            ASSERT_TRUE(state) << state.error();
            ASSERT_TRUE(sync());
        }

        // A log that does not exist yet reads as empty text and gives no lines, so the comparison
        // fails with a readable difference instead of an exception.
        std::vector<std::string> journal()
        {
            std::vector<std::string> lines;
            std::istringstream text(readDeviceFile(u"\\LineProbe.log").value_or(""));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            return lines;
        }
    };

    using Lines = std::vector<std::string>;

    TEST_P(PhoneScenarioTest, AMonitorSeesAnAnsweredCallWithItsCallerIdAndAMissedOneRingAndStop)
    {
        startProbe();
        callAndSettle(emu::CallAction::incoming, u"+44 20 7946 0958");
        callAndSettle(emu::CallAction::answer);
        callAndSettle(emu::CallAction::end);
        callAndSettle(emu::CallAction::missed, u"5550100");

        // The first three lines come from the probe opening the line. The answered call then
        // passes through states 2, 100, 4000 and 1, while the missed one goes from 2 straight to
        // 1. The order is part of the check, since whole vectors are compared.
        EXPECT_EQ(journal(),
            (Lines { "devices 1", "line 0 \"Cellular Line\"", "open 0", "state 2 2",
                "info 80 4 8 \"+44 20 7946 0958\" 1", "state 100 0", "state 4000 0", "state 1 0", "state 2 2",
                "info 80 4 8 \"5550100\" 1", "state 1 0" }));
    }

    TEST_P(PhoneScenarioTest, AMonitorTakesOwnerPrivilegeToAnswerAndDropACall)
    {
        startProbe(u"answer drop");
        callAndSettle(emu::CallAction::incoming, u"5550100");

        EXPECT_EQ(journal(),
            (Lines { "devices 1", "line 0 \"Cellular Line\"", "open 0", "state 2 2",
                "info 80 4 8 \"5550100\" 1", "answer 0", "state 100 0", "drop 0", "state 1 0" }));
        // Asks for the current state after the probe's own drop: call 0 means that the line is
        // free again, without any end action from the host.
        auto state = device().phoneCall(emu::CallAction::show, {}, false);
        ASSERT_TRUE(state) << state.error();
        EXPECT_EQ(state.value().call, 0u);
    }

    TEST_P(PhoneScenarioTest, WithheldLongAndDataCallsReportTheirFlagsAndTheInformationGrowsToFit)
    {
        startProbe();
        callAndSettle(emu::CallAction::missed);
        const std::string longNumber(600, '7');
        callAndSettle(emu::CallAction::missed, kernel::toUtf16(longNumber));
        callAndSettle(emu::CallAction::missed, u"5550100", true);
        callAndSettle(emu::CallAction::incoming, u"5550100");
        callAndSettle(emu::CallAction::busy);

        const Lines lines = journal();
        // Three opening lines, three missed calls of three lines each (state, info, state) and
        // four lines for the busy call make 3 + 9 + 4 = 16. The info lines of the missed calls
        // therefore sit at 4, 7 and 10. The size is asserted first because the indexes below
        // depend on it.
        ASSERT_EQ(lines.size(), 16u);
        EXPECT_EQ(lines[4], "info 80 4 1 \"\" 1");
        // The 600-digit number must arrive whole. Its last field is 2 where the short numbers have
        // 1.
        EXPECT_EQ(lines[7], "info 80 4 8 \"" + longNumber + "\" 2");
        EXPECT_EQ(lines[10], "info 80 10 8 \"5550100\" 1");
        EXPECT_EQ(lines[14], "state 40 0");
        EXPECT_EQ(lines[15], "state 1 0");
    }

    TEST_P(PhoneScenarioTest, TheConsoleRefusesWhatTheLineCannotDo)
    {
        // Nothing is ringing yet, so there is no call to answer.
        auto answered = device().phoneCall(emu::CallAction::answer, {}, false);
        EXPECT_FALSE(answered);
        // This call is left ringing on purpose, so that the second one meets an occupied line.
        callAndSettle(emu::CallAction::incoming, u"1");
        auto second = device().phoneCall(emu::CallAction::incoming, u"2", false);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), "a call is already in progress");
    }

    INSTANTIATE_TEST_SUITE_P(Generations, PhoneScenarioTest, testing::Values("qvga", "vga"));

    // The ROM phone running beside the probe.
    class PhoneProgramScenarioTest : public PhoneScenarioTest {
    protected:
        // Only the vga profile counts as fifth generation here. The choice decides the window
        // title, how the call is answered and ended, and which states the monitor is expected to
        // see.
        bool fifthGeneration() const { return GetParam() == "vga"; }
        std::u16string incomingTitle() const { return fifthGeneration() ? u"Phone" : u"Phone - Incoming..."; }

        void startPhone()
        {
            ASSERT_TRUE(run(u"\\Windows\\cprog.exe"));
            ASSERT_TRUE(sync());
        }

        // Returns a copy of the first window with class Dialog and exactly this title. A failed
        // query is recorded as a test failure and then treated as an empty list, so the caller
        // gets nullopt.
        std::optional<emu::WindowSummary> phoneWindow(std::u16string_view title)
        {
            auto windows = device().windows();
            EXPECT_TRUE(windows) << windows.error();
            for (const auto& window : windows ? windows.value() : std::vector<emu::WindowSummary> {})
                if (window.className == u"Dialog" && window.title == title)
                    return window;
            return std::nullopt;
        }

        // Reads the calls from the database file in the device's host directory, as "number
        // outcome" in the order calls() gives them. A database that cannot be opened gives an
        // empty list.
        std::vector<std::string> callLog()
        {
            std::vector<std::string> lines;
            auto database = phone::PimDatabase::open(deviceDir() / "pim.db");
            for (const auto& call :
                database ? database->calls() : std::vector<phone::PimDatabase::CallRecord> {})
                lines.push_back(kernel::toUtf8(call.number) + " " + kernel::toUtf8(call.outcome));
            return lines;
        }
    };

    TEST_P(PhoneProgramScenarioTest, ItsDialogWindowsWaitHiddenAndTheIncomingOneShowsWhileTheCallRings)
    {
        startPhone();
        auto waiting = phoneWindow(incomingTitle());
        ASSERT_TRUE(waiting);
        EXPECT_FALSE(waiting->visible);

        callAndSettle(emu::CallAction::incoming, u"5550100");
        auto ringing = phoneWindow(incomingTitle());
        ASSERT_TRUE(ringing);
        EXPECT_TRUE(ringing->visible);
        // The same id before and during the call proves that the waiting window was shown, not a
        // new one created.
        EXPECT_EQ(ringing->id, waiting->id);

        callAndSettle(emu::CallAction::end);
        EXPECT_FALSE(phoneWindow(incomingTitle())->visible);
        // A call that ends before it is answered is logged as missed, even though the action was
        // end and not missed.
        EXPECT_EQ(callLog(), (Lines { "5550100 missed" }));
    }

    TEST_P(PhoneProgramScenarioTest, TheMonitorSeesThePhoneAnswerAndEndTheCall)
    {
        startPhone();
        startProbe();
        callAndSettle(emu::CallAction::incoming, u"+1 555 0100");
        if (fifthGeneration()) {
            ASSERT_TRUE(pressKey(0x72));
        } else {
            // A quarter of the width is the middle of the left half: a window 240 wide at x 0 is
            // tapped at x 60. The height puts the tap 8 pixels above the bottom edge.
            auto incoming = phoneWindow(incomingTitle());
            ASSERT_TRUE(incoming);
            // The answer button is the left half of the window's bottom strip.
            ASSERT_TRUE(device().tap(incoming->x + incoming->width / 4, incoming->y + incoming->height - 8));
        }
        ASSERT_TRUE(sync());
        if (fifthGeneration())
            ASSERT_TRUE(pressKey(0x73));
        else
            callAndSettle(emu::CallAction::end);
        ASSERT_TRUE(sync());

        Lines expected { "devices 1", "line 0 \"Cellular Line\"", "open 0", "state 2 2",
            "info 80 4 8 \"+1 555 0100\" 1", "state 100 0" };
        // Ending through the host's end action reports state 4000 before state 1. When the phone
        // program ends the call on a key press, the monitor sees state 1 alone.
        if (!fifthGeneration())
            expected.push_back("state 4000 0");
        expected.push_back("state 1 0");
        EXPECT_EQ(journal(), expected);
        EXPECT_EQ(callLog(), (Lines { "+1 555 0100 answered" }));
    }

    TEST_P(PhoneProgramScenarioTest, MissedCallsPostTheShellNoticeWithTheirCount)
    {
        startPhone();
        const std::u16string notice
            = u"System\\State\\Shell\\Notifications\\{A877D660-239C-47A7-9304-0D347F580408}\\1";
        callAndSettle(emu::CallAction::missed, u"5550100");
        EXPECT_EQ(readRegistryString(kernel::RegistryRoot::localMachine, notice, u"HTML"),
            u"<html><body>You missed 1 call</body></html>");
        // The answered call in between must not be counted: the notice goes from 1 to 2, not 3.
        // The last call has no number and is logged as Unknown.
        callAndSettle(emu::CallAction::incoming, u"5550101");
        callAndSettle(emu::CallAction::answer);
        callAndSettle(emu::CallAction::end);
        callAndSettle(emu::CallAction::missed);
        EXPECT_EQ(readRegistryString(kernel::RegistryRoot::localMachine, notice, u"HTML"),
            u"<html><body>You missed 2 calls</body></html>");
        EXPECT_EQ(callLog(), (Lines { "5550100 missed", "5550101 answered", "Unknown missed" }));
    }

    // Parameters do not carry over from the base fixture's suite, so the derived one needs its own
    // instantiation.
    INSTANTIATE_TEST_SUITE_P(Generations, PhoneProgramScenarioTest, testing::Values("qvga", "vga"));

    class PhonelessScenarioTest : public PhoneScenarioTest { };

    TEST_P(PhonelessScenarioTest, AHandheldWithoutPhoneHasNoLineAndRingsNothing)
    {
        startProbe();
        // The probe still starts and writes its journal. It finds no devices, and its attempt to
        // open a line reports an error code instead of 0.
        EXPECT_EQ(journal(), (Lines { "devices 0", "open 80000002" }));
        auto ring = device().phoneCall(emu::CallAction::incoming, u"5550100", false);
        ASSERT_FALSE(ring);
        EXPECT_EQ(ring.error(), "this device has no phone");
    }

    INSTANTIATE_TEST_SUITE_P(Square, PhonelessScenarioTest, testing::Values("square"));

} // namespace
} // namespace kv::test
