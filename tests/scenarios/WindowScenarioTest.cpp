// Windows, messages, timers and input across real device programs (WindowProbe), each of which
// writes the messages its window receives to a journal file the test reads.

#include "tests/harness/DeviceTest.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    // Starts copies of WindowProbe with a small command language, such as "window A at 0 0 240
    // 640", and steers them with taps, keys, device time or a second probe that acts on the first.
    // The effects are read back in three ways: the journal each window keeps under its name, the
    // device's window list, and screenshots. Messages reach a program asynchronously, so a test
    // calls sync() or advance() before it reads a result. Window titles double as journal names,
    // so they have to differ within a test.
    const std::filesystem::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view probePath = u"\\Program Files\\Scenario\\WindowProbe.exe";

    // Matches the journal's number format, upper case with no prefix or padding: 0x201 becomes
    // "201" and 0xC0000001 becomes "C0000001".
    std::string hex(std::uint32_t value)
    {
        std::ostringstream text;
        text << std::uppercase << std::hex << value;
        return text.str();
    }

    class WindowScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            // A fatal assertion in the base class returns only from its own SetUp(), so the
            // failure is checked here before a device that may not be ready is used.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(programs / "WindowProbe", probePath));
        }

        // Starts one probe and lets the device settle, so its window can be looked up on return. A
        // failed start comes back as an empty optional, which callers assert on. Probes that act
        // on others and then end are also waited for by their process id.
        std::optional<std::uint32_t> probe(const std::string& arguments)
        {
            auto pid = run(probePath, kernel::toUtf16(arguments));
            if (pid) {
                EXPECT_TRUE(sync());
            }
            return pid;
        }

        std::vector<std::string> journal(const std::string& name)
        {
            std::vector<std::string> lines;
            // A missing journal reads as an empty one, so an expectation of "no lines" does not
            // prove that the program ran.
            std::istringstream text(readDeviceFile(kernel::toUtf16("\\" + name + ".log")).value_or(""));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            return lines;
        }

        // The journal's lines for the given message numbers only.
        std::vector<std::string> journal(
            const std::string& name, std::initializer_list<std::uint32_t> messages)
        {
            // Keeps the journal's order, whatever the order of the numbers passed in.
            std::vector<std::string> picked;
            for (const std::string& line : journal(name)) {
                // Only the second field is compared: "sent 201 1 320064" gives kind "sent" and
                // number "201". A one-word line such as "created" leaves the number empty and
                // matches nothing. The kind is ignored, so "peeked 113" is picked for 0x113 too.
                std::istringstream fields(line);
                std::string kind, number;
                fields >> kind >> number;
                for (std::uint32_t message : messages)
                    if (number == hex(message))
                        picked.push_back(line);
            }
            return picked;
        }

        // Returns a copy of the first entry with this title, a snapshot that does not follow later
        // changes; call it again after each step.
        std::optional<emu::WindowSummary> window(std::u16string_view title)
        {
            auto list = device().windows();
            EXPECT_TRUE(list) << list.error();
            if (!list)
                return std::nullopt;
            for (const auto& entry : list.value())
                if (entry.title == title)
                    return entry;
            return std::nullopt;
        }

        // The composed screen, decoded from the PNG devd writes.
        gfx::Bitmap screenshot(const std::string& name)
        {
            // The name becomes the file name, so shots taken in one test need different names to
            // be kept side by side.
            const auto file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(in), {} };
            return gfx::decodePng(bytes);
        }

        // Returns 0 after recording a failure, so the test goes on and its later comparisons fail
        // too, instead of an empty optional being read.
        std::uint32_t windowId(std::u16string_view title)
        {
            auto found = window(title);
            EXPECT_TRUE(found) << "no window " << kernel::toUtf8(title);
            return found ? found->id : 0;
        }
    };

    // How many pixels of the screenshot differ from `expected` at each point.
    int pixelsDiffering(const gfx::Bitmap& shot, const std::function<gfx::Pixel(int x, int y)>& expected)
    {
        const gfx::Surface pixels = shot.surface();
        int differing = 0;
        // Only the screenshot's pixel is masked, so `expected` must return plain toPixel()
        // colours. Counting on instead of stopping at the first difference tells a stray pixel
        // from a wrong screen.
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                differing += (pixels.at(x, y) & gfx::kPixelMask) != expected(x, y) ? 1 : 0;
        return differing;
    }

    // Message numbers for the journal filter; the journal shows them in hex without a prefix, so
    // stylusDown appears as "201".
    constexpr std::uint32_t activate = 0x6, setFocus = 0x7, killFocus = 0x8, stylusDown = 0x201,
                            stylusUp = 0x202;

    TEST_F(WindowScenarioTest, ForegroundChangesBetweenTwoProcessesArriveInTheHandheldsOrder)
    {
        // The windows lie side by side, A over x 0 to 239 and B from 240, so the tap at (100, 50)
        // can only hit A.
        ASSERT_TRUE(probe("window A at 0 0 240 640"));
        ASSERT_TRUE(probe("window B at 240 0 240 640"));
        ASSERT_TRUE(device().tap(100, 50)) << "tap on A";
        ASSERT_TRUE(sync());
        const std::string a = hex(windowId(u"A")), b = hex(windowId(u"B"));
        // Stylus messages carry y in the high word and x in the low word: 50 is 0x32 and 100 is
        // 0x64, giving "320064".
        const std::string point = hex((50u << 16) | 100u);

        // expected: sent/posted, message, wParam, lParam as each window received them. The activate
        // message names the other window only within one process, as the handheld documents it.
        const std::vector<std::string> expectedA = {
            "sent 6 1 0", // A created visible: active, nobody before it
            "sent 7 0 0",
            "sent 6 0 0", // B created: A loses activation and focus to B
            "sent 8 " + b + " 0",
            "sent 6 2 0", // the tap activates A by click
            "sent 7 " + b + " 0",
            "posted 201 1 " + point,
            "posted 202 0 " + point,
        };
        // B loses activation through the tap but gets no stylus message, as the tap lies outside
        // it.
        const std::vector<std::string> expectedB = {
            "sent 6 1 0",
            "sent 7 " + a + " 0",
            "sent 6 0 0",
            "sent 8 " + a + " 0",
        };
        EXPECT_EQ(journal("A", { activate, setFocus, killFocus, stylusDown, stylusUp }), expectedA);
        EXPECT_EQ(journal("B", { activate, setFocus, killFocus, stylusDown, stylusUp }), expectedB);
    }

    constexpr std::uint32_t destroyed = 0x2, activateApp = 0x1C, userMessage = 0x400, timerMessage = 0x113;

    TEST_F(WindowScenarioTest, TheForegroundWindowGoingAwayIsDeactivatedFirstAndTheOwnerTakesOver)
    {
        // Each way of going away is tried with an enabled and a disabled owner, because the
        // owner's state alone decides who is activated next.
        const struct {
            const char* verb;
            bool ownerDisabled;
            bool ownerTakesOver; // else the top visible, enabled window: another program's
            bool destroyed;
        } cases[] = {
            { "destroy", false, true, true },
            { "hide", false, true, false },
            { "hide", true, false, false }, // a disabled owner is passed over
            { "destroy", true, false, true },
        };
        // Windows of earlier rounds are not closed, so each round numbers its names to keep
        // lookups and journals apart.
        int round = 0;
        for (const auto& c : cases) {
            const std::string n = std::to_string(round++);
            SCOPED_TRACE(std::string(c.verb) + (c.ownerDisabled ? " with disabled owner" : ""));
            // The creation order matters: Other ends up above Owner. If the owner still takes
            // over, that is due to ownership and not to its place in the stack. Round 2 sends
            // "window Owner2 disabled at 0 0 480 640".
            ASSERT_TRUE(probe("window Owner" + n + (c.ownerDisabled ? " disabled" : "") + " at 0 0 480 640"));
            ASSERT_TRUE(probe("window Other" + n + " at 0 0 480 320"));
            ASSERT_TRUE(probe("window Owned" + n + " owner Owner" + n + " at 0 320 480 320"));
            const std::string next = (c.ownerTakesOver ? "Owner" : "Other") + n;
            // The ids are fetched before the act, since a destroyed window can no longer be looked
            // up by title.
            const std::string owned = hex(windowId(kernel::toUtf16("Owned" + n)));
            const std::string nextId = hex(windowId(kernel::toUtf16(next)));
            const auto sequence = [&](const std::string& name) {
                return journal(name, { activate, setFocus, killFocus, destroyed, activateApp });
            };
            // Creating the windows already wrote activation lines, so the lengths are noted and
            // only lines added by the act are compared.
            const std::size_t ownedBefore = sequence("Owned" + n).size(), nextBefore = sequence(next).size();
            const std::string bystander = (c.ownerTakesOver ? "Other" : "Owner") + n;
            const std::size_t bystanderBefore = sequence(bystander).size();

            auto actor = probe("act Actor" + n + " " + c.verb + " Owned" + n);
            ASSERT_TRUE(actor);
            EXPECT_EQ(waitForExit(*actor), std::optional<std::int32_t>(0));
            ASSERT_TRUE(sync());

            // Deactivation (the other window named only in the focus message, as it is another
            // program's) comes before the destroy message; then the next window is activated.
            std::vector<std::string> goneSaw = { "sent 6 0 0", "sent 8 " + nextId + " 0" };
            // A hidden window loses activation and focus in the same way but lives on, so it must
            // not hear the destroy message.
            if (c.destroyed)
                goneSaw.push_back("sent 2 0 0");
            const auto ownedLines = sequence("Owned" + n);
            EXPECT_EQ(std::vector<std::string>(
                          ownedLines.begin() + static_cast<std::ptrdiff_t>(ownedBefore), ownedLines.end()),
                goneSaw);
            const auto nextLines = sequence(next);
            EXPECT_EQ(std::vector<std::string>(
                          nextLines.begin() + static_cast<std::ptrdiff_t>(nextBefore), nextLines.end()),
                (std::vector<std::string> { "sent 6 1 0", "sent 7 " + owned + " 0" }));
            // The window passed over must hear nothing at all, not even a brief activation that is
            // taken back.
            EXPECT_EQ(sequence(bystander).size(), bystanderBefore);
            const auto front = window(kernel::toUtf16(next));
            ASSERT_TRUE(front);
            EXPECT_TRUE(front->foreground);
        }
        // The handheld has no application-activation message.
        EXPECT_TRUE(journal("Owner0", { activateApp }).empty());
    }

    TEST_F(WindowScenarioTest, AWindowHearsItsActivationBeforeCreateReturnsAndItsDeactivationWhenItEndsItself)
    {
        ASSERT_TRUE(probe("window Under at 0 0 480 640"));
        ASSERT_TRUE(probe("window Self at 0 0 480 640"));
        const auto lines = journal("Self");
        const auto created = std::find(lines.begin(), lines.end(), "created");
        // Must hold before the search below, which uses this position as its end; without a
        // "created" line it would cover the whole journal.
        ASSERT_NE(created, lines.end());
        // The search stops at "created" and returns that position when it finds nothing, so any
        // other result means the activation was logged earlier.
        EXPECT_NE(std::find(lines.begin(), created, "sent 6 1 0"), created)
            << "activated only after create returned";

        const std::size_t before = journal("Self", { activate, setFocus, killFocus, destroyed }).size();
        ASSERT_TRUE(device().key('Q')); // the window destroys itself
        ASSERT_TRUE(sync());
        const auto ending = journal("Self", { activate, setFocus, killFocus, destroyed });
        std::vector<std::string> heard;
        // Drops the first word, so "sent 6 0 0" becomes "6 0 0" and the check does not depend on
        // how the message arrived.
        for (auto line = ending.begin() + static_cast<std::ptrdiff_t>(before); line != ending.end(); ++line)
            heard.push_back(line->substr(line->find(' ') + 1)); // sent or not: the handler ran
        // The focus message names Under, the window that takes over. Deactivation and loss of
        // focus come before the destroy message, while the window still exists.
        EXPECT_EQ(
            heard, (std::vector<std::string> { "6 0 0", "8 " + hex(windowId(u"Under")) + " 0", "2 0 0" }));
        EXPECT_TRUE(window(u"Under")->foreground);
    }

    TEST_F(WindowScenarioTest, HidingWithSetWindowPosKeepsActivationAndAHiddenForegroundWindowStaysUnseen)
    {
        ASSERT_TRUE(probe("window Back fill 0000FF at 0 0 480 640"));
        ASSERT_TRUE(probe("window Front fill FF0000 at 40 60 200 100"));
        const gfx::Pixel blue = gfx::toPixel(gfx::rgb(0, 0, 0xFF));
        // Only the number of activation lines is needed: an unchanged count means that no such
        // message arrived.
        const auto activation = [&](const std::string& name) {
            return journal(name, { activate, setFocus, killFocus }).size();
        };
        const std::size_t frontBefore = activation("Front"), backBefore = activation("Back");

        auto hider = probe("act Hider poshide Front");
        ASSERT_TRUE(hider);
        EXPECT_EQ(waitForExit(*hider), std::optional<std::int32_t>(0));
        ASSERT_TRUE(sync());
        auto front = window(u"Front");
        ASSERT_TRUE(front);
        EXPECT_FALSE(front->visible);
        // Being visible and being foreground are separate here: hiding by position leaves the
        // foreground where it was, unlike the "hide" verb in the owner test above.
        EXPECT_TRUE(front->foreground) << "still active, foreground and focus";
        EXPECT_EQ(activation("Front"), frontBefore);
        EXPECT_EQ(activation("Back"), backBefore);
        // A fully blue screen shows that the red rectangle is gone and that Back's pixels appear
        // where it stood.
        EXPECT_EQ(pixelsDiffering(screenshot("hidden"), [&](int, int) { return blue; }), 0);

        // The foreground has to move to Back first, or bringing Front forward would change nothing
        // that could be checked.
        ASSERT_TRUE(device().tap(10, 300));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(window(u"Back")->foreground);
        auto bringer = probe("act Bringer front Front");
        ASSERT_TRUE(bringer);
        EXPECT_EQ(waitForExit(*bringer), std::optional<std::int32_t>(0));
        ASSERT_TRUE(sync());
        front = window(u"Front");
        const auto back = window(u"Back");
        ASSERT_TRUE(front && back);
        EXPECT_TRUE(front->foreground);
        EXPECT_FALSE(front->visible);
        // Smaller zOrder values are nearer the top, so Back still lies above the hidden window
        // even though that one is now foreground.
        EXPECT_LT(back->zOrder, front->zOrder) << "the hidden window did not come to the front";
        EXPECT_EQ(pixelsDiffering(screenshot("foreground-hidden"), [&](int, int) { return blue; }), 0);
    }

    TEST_F(WindowScenarioTest, ACallersOwnActivationArrivesBeforeItsCallReturnsAndUndoneChangesAreDropped)
    {
        ASSERT_TRUE(probe("window Busy"));
        const std::string busy = hex(windowId(u"Busy"));
        auto self = probe("act Self front Self");
        ASSERT_TRUE(self);
        EXPECT_EQ(waitForExit(*self), std::optional<std::int32_t>(0));
        // The program writes "front 0" when its call has returned. Both activation lines stand
        // before it, so they were delivered during the call and not from a later queue read.
        EXPECT_EQ(
            journal("Self"), (std::vector<std::string> { "sent 6 1 0", "sent 7 " + busy + " 0", "front 0" }));
        ASSERT_TRUE(sync());
        // Self has exited, so the foreground is back with Busy, as the next part requires.
        ASSERT_TRUE(window(u"Busy")->foreground);

        // Busy does not read its queue while the foreground leaves it and comes back.
        const auto activation = [&] { return journal("Busy", { activate, setFocus, killFocus }); };
        // Counted before Busy goes to sleep, so that anything it hears on waking would show as
        // growth.
        const std::size_t before = activation().size();
        ASSERT_TRUE(device().key('Z'));
        ASSERT_TRUE(sync());
        auto flip = probe("act Flip flip Busy");
        ASSERT_TRUE(flip);
        EXPECT_EQ(waitForExit(*flip), std::optional<std::int32_t>(0));
        // Flip itself sees the whole round trip, activation and then deactivation, which proves
        // that the foreground really left Busy.
        EXPECT_EQ(journal("Flip"),
            (std::vector<std::string> {
                "sent 6 1 0", "sent 7 " + busy + " 0", "sent 6 0 0", "sent 8 " + busy + " 0", "flip 0" }));
        // Gives Busy time to wake and read its queue. The changes cancelled out meanwhile, so the
        // count must stay as it was.
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(activation().size(), before) << "stale activation changes were delivered";
        EXPECT_TRUE(window(u"Busy")->foreground);
    }

    TEST_F(WindowScenarioTest, AHotKeyComesWithThePostedMessagesAndOnlyItsOwnThreadMayRegisterIt)
    {
        ASSERT_TRUE(probe("window Holder hotkey"));
        const std::uint32_t holder = windowId(u"Holder");
        ASSERT_TRUE(device().key('Z')); // Holder sleeps with its queue unread
        ASSERT_TRUE(sync());
        // Pressed while Holder sleeps, so the key waits as input along with the release of Z; only
        // the press of Z was read before the sleep.
        ASSERT_TRUE(device().key('A'));
        ASSERT_TRUE(device().key(0xC1)); // app1, Holder's hot key
        // Posts one message 400 after the keys. It is still expected ahead of the waiting input,
        // since posted messages are fetched first.
        auto poke = probe("poke P " + std::to_string(holder) + " 1");
        ASSERT_TRUE(poke);
        EXPECT_EQ(waitForExit(*poke), std::optional<std::int32_t>(0));
        ASSERT_TRUE(advance(1s));
        const std::vector<std::string> expected = {
            "posted 100 5A 1", // before the sleep
            "posted 312 7 C10008", // posted messages in the order they came, ahead of input
            "posted 400 0 0", "posted 101 5A C0000001", "posted 100 41 1", "posted 101 41 C0000001",
            "posted 101 C1 C0000001", // the hot key's release is not swallowed
        };
        EXPECT_EQ(journal("Holder", { 0x312, userMessage, 0x100, 0x101 }), expected);

        // Thief tries to register a hot key for a window owned by another program's thread and is
        // refused with error 1408.
        auto thief = probe("act Thief hotkey Holder");
        ASSERT_TRUE(thief);
        EXPECT_EQ(waitForExit(*thief), std::optional<std::int32_t>(0));
        EXPECT_EQ(journal("Thief"), std::vector<std::string> { "hotkey 1408" });
    }

    TEST_F(WindowScenarioTest, ShowingBySetWindowPosPaintsAndAPeekedTimerStaysAheadOfNewerPosts)
    {
        ASSERT_TRUE(probe("window Shown hidden at 0 0 100 100"));
        auto shower = probe("act Shower posshow Shown");
        ASSERT_TRUE(shower);
        EXPECT_EQ(waitForExit(*shower), std::optional<std::int32_t>(0));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(window(u"Shown")->visible);
        // Exactly one paint message: the hidden window had none before, and being shown by
        // position brings one without an explicit repaint.
        EXPECT_EQ(journal("Shown", { 0xF }), std::vector<std::string> { "posted F 0 0" });

        ASSERT_TRUE(probe("window Ticking timer"));
        ASSERT_TRUE(device().key('W')); // sleeps, peeks at the ready timer, sleeps again
        ASSERT_TRUE(advance(600ms));
        const auto lines = journal("Ticking");
        // Confirms that the timer message was peeked at while ready; without that step the order
        // checked below would prove nothing.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "peeked 113"), lines.end());
        // Posted after the peek, so this message is newer than the timer message that Ticking has
        // already seen but not removed.
        auto poke = probe("poke P " + std::to_string(windowId(u"Ticking")) + " 1");
        ASSERT_TRUE(poke);
        EXPECT_EQ(waitForExit(*poke), std::optional<std::int32_t>(0));
        ASSERT_TRUE(advance(600ms));
        auto fetched = journal("Ticking", { timerMessage, userMessage });
        // The journal filter ignores the kind and so lets "peeked 113" through; only messages
        // really taken from the queue count here.
        std::erase_if(fetched, [](const std::string& line) { return line.starts_with("peeked"); });
        // The comparison below takes the first two elements, so there must be at least two. Later
        // ticks may follow and are not compared.
        ASSERT_GE(fetched.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(fetched.begin(), fetched.begin() + 2),
            (std::vector<std::string> { "posted 113 1 0", "posted 400 0 0" }));
    }

    TEST_F(WindowScenarioTest, AWindowBroughtForwardStaysBelowATopMostWindow)
    {
        ASSERT_TRUE(probe("window Low at 0 0 240 320"));
        ASSERT_TRUE(probe("window Guard topmost at 0 400 480 240"));
        // The point lies in Low, and Guard starts at y 400, so the two do not overlap; only the
        // order numbers can show who is on top.
        ASSERT_TRUE(device().tap(10, 10));
        ASSERT_TRUE(sync());
        const auto low = window(u"Low"), guard = window(u"Guard");
        ASSERT_TRUE(low && guard);
        EXPECT_TRUE(low->foreground);
        // Order 0 is the top of the stack. Low is activated by the tap yet gets only 1, directly
        // below the topmost window.
        EXPECT_EQ(guard->zOrder, 0u);
        EXPECT_EQ(low->zOrder, 1u);
        EXPECT_TRUE(guard->topMost);
    }

    TEST_F(WindowScenarioTest, TwoProcessesSendingToEachOtherAtOnceBothFinish)
    {
        auto first = probe("pingpong P Q 40");
        auto second = probe("pingpong Q P 40");
        ASSERT_TRUE(first && second);
        // Both timers fire at 100 ms, so both start sending while the other is sending.
        ASSERT_TRUE(advance(200ms));
        // Checked before the exit codes, so two programs stuck waiting for each other are reported
        // as still running.
        EXPECT_FALSE(isRunning(*first));
        EXPECT_FALSE(isRunning(*second));
        EXPECT_EQ(waitForExit(*first), std::optional<std::int32_t>(0));
        EXPECT_EQ(waitForExit(*second), std::optional<std::int32_t>(0));
        // The last journal line sums up the run, and 0 means that no answer was wrong, so
        // finishing alone is not enough to pass.
        EXPECT_EQ(journal("P").back(), "wrong 0");
        EXPECT_EQ(journal("Q").back(), "wrong 0");
    }

    TEST_F(WindowScenarioTest, UpdatingAnotherProcessesWindowPaintsItBeforeReturningEvenBothWaysAtOnce)
    {
        // Neither program fetches its own paint, so only the other's update can paint its window.
        auto first = probe("repaint P Q");
        auto second = probe("repaint Q P");
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(advance(200ms));
        EXPECT_EQ(waitForExit(*first), std::optional<std::int32_t>(0)) << "failed updates";
        EXPECT_EQ(waitForExit(*second), std::optional<std::int32_t>(0)) << "failed updates";
        // The roles are symmetrical, so the same expectation is checked from both sides with the
        // names swapped.
        for (const auto& [name, peer] : { std::pair { "P", "Q" }, std::pair { "Q", "P" } }) {
            std::vector<std::string> seen;
            // Keeps the "updated" lines and any paint message: "sent F 0 0" contains " F ". Their
            // relative order is the result being tested.
            for (const std::string& line : journal(name))
                if (line.starts_with("updated") || line.find(" F ") != std::string::npos)
                    seen.push_back(line);
            // Painted as a sent message before the update returned; the second had nothing to paint.
            const std::string updated = std::string("updated by ") + peer;
            // Two updates but one paint, logged ahead of the first "updated" line. A paint
            // arriving from the queue would read "posted F" and come later.
            EXPECT_EQ(seen, (std::vector<std::string> { "sent F 0 0", updated, updated })) << name;
        }
    }

    TEST_F(WindowScenarioTest, ResizingPaintsTheWindowAgainUnlessToldNotToRedraw)
    {
        constexpr std::uint32_t size = 0x5, paint = 0xF;
        const struct {
            // Appended as it stands to the probe's command, which is why a non-empty entry begins
            // with a space.
            const char* flags;
            std::vector<std::string> afterSizing;
        } cases[] = {
            { "", { "sent 5 0 3C0032", "posted F 0 0" } },
            { " noredraw", { "sent 5 0 3C0032" } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.flags);
            // The window from the first round is still open, so the second gets its own name,
            // SizedQuietly, and with it its own journal.
            const std::string name = std::string("Sized") + (c.flags[0] ? "Quietly" : "");
            ASSERT_TRUE(probe("window " + name + " at 0 0 100 100"));
            // Paint messages from the creation are already in the journal; only lines after this
            // point belong to the resize.
            const std::size_t before = journal(name, { size, paint }).size();
            auto resizer = probe("resize " + name + " 50 60" + c.flags);
            ASSERT_TRUE(resizer);
            EXPECT_EQ(waitForExit(*resizer), std::optional<std::int32_t>(0));
            ASSERT_TRUE(sync());
            const auto lines = journal(name, { size, paint });
            // The size message carries the height in the high word and the width in the low word:
            // 60 is 0x3C and 50 is 0x32, hence "3C0032". It is expected with and without
            // redrawing; only the paint differs.
            EXPECT_EQ(
                std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
                c.afterSizing);
        }
    }

    TEST_F(WindowScenarioTest, AHotKeyWithTheWindowsModifierSwallowsTheKey)
    {
        ASSERT_TRUE(probe("window Holder hotkey at 0 0 10 10"));
        ASSERT_TRUE(probe("window Focus"));
        // Holder must not have the focus, or its journal could not show that the hot key reaches
        // it from behind another window.
        ASSERT_TRUE(window(u"Focus")->foreground);
        ASSERT_TRUE(device().key(0xC1)); // app1
        ASSERT_TRUE(device().key('A'));
        ASSERT_TRUE(sync());
        EXPECT_EQ(
            journal("Holder", { 0x312, 0x100, 0x101 }), std::vector<std::string> { "posted 312 7 C10008" });
        // Only the press is swallowed: the release reaches the focus window.
        EXPECT_EQ(journal("Focus", { 0x312, 0x100, 0x101 }),
            (std::vector<std::string> {
                "posted 101 C1 C0000001", "posted 100 41 1", "posted 101 41 C0000001" }));

        // A program's key events take the same road; once the key is freed the focus window has it.
        auto injector = probe("inject");
        ASSERT_TRUE(injector);
        EXPECT_EQ(waitForExit(*injector), std::optional<std::int32_t>(0));
        ASSERT_TRUE(sync());
        // One hot key message from the device key and one from the injected press. The injected
        // press after the key is freed adds none.
        EXPECT_EQ(journal("Holder", { 0x312 }).size(), 2u);
        EXPECT_EQ(journal("Focus", { 0x312, 0x100, 0x101 }),
            (std::vector<std::string> { "posted 101 C1 C0000001", "posted 100 41 1", "posted 101 41 C0000001",
                "posted 101 C1 C0000001", "posted 100 C1 1", "posted 101 C1 C0000001" }));

        // Typed text arrives as character messages carrying the character code: 68 for h and 69
        // for i.
        ASSERT_TRUE(device().type(u"hi"));
        ASSERT_TRUE(sync());
        EXPECT_EQ(
            journal("Focus", { 0x102 }), (std::vector<std::string> { "posted 102 68 1", "posted 102 69 1" }));
    }

    TEST_F(WindowScenarioTest, ATimerFiresOnDeviceTimeAndNotWhileKilled)
    {
        ASSERT_TRUE(probe("window T timer"));
        const auto ticks = [&] { return journal("T", { 0x113 }).size(); };
        ASSERT_TRUE(advance(1s));
        // 1000 ms divided by 200 ms gives 5 ticks. The exact count works because advance() moves
        // device time by a set amount.
        EXPECT_EQ(ticks(), 5u) << "200 ms timer over one second";
        ASSERT_TRUE(device().key('K'));
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(ticks(), 5u) << "killed timer fired";
        ASSERT_TRUE(device().key('T'));
        ASSERT_TRUE(advance(600ms));
        // Only the time after the restart counts: 600 ms give 3 more ticks on top of the 5. The
        // second spent killed adds none.
        EXPECT_EQ(ticks(), 8u) << "restarted timer";
    }

    TEST_F(WindowScenarioTest, FindEnumerateMoveAndReparentAWindowOfAnotherProcess)
    {
        ASSERT_TRUE(probe("window T at 0 0 480 640"));
        auto remote = probe("remote R T");
        ASSERT_TRUE(remote);
        EXPECT_EQ(waitForExit(*remote), std::optional<std::int32_t>(0));
        const std::vector<std::string> expected = {
            "find ok",
            "order R T",
            "move ok 10,20,100,50",
            "huge refused 87",
            "negative refused 87",
            "parent ok",
            "top-level no",
            "owner other",
            "answer 41",
            "replaced own answer 0",
        };
        // The order of the lines is part of the check, as each one reports a step of the remote
        // program. The oversized and the negative request must both be refused with error 87.
        EXPECT_EQ(journal("R"), expected);
        // The owner heard of its new size and answered the message sent to it.
        const auto sizes = journal("T", { 0x5 });
        ASSERT_FALSE(sizes.empty());
        // Only the last size message matters: 100 by 50 is logged as "320064", height in the high
        // word.
        EXPECT_EQ(sizes.back(), "sent 5 0 " + hex((50u << 16) | 100u));
        // The filter asks for 401 and 40B but expects only the first, so this also proves that 40B
        // did not reach T.
        EXPECT_EQ(journal("T", { 0x401, 0x40B }), std::vector<std::string> { "sent 401 14 0" });
        const auto moved = window(u"T");
        ASSERT_TRUE(moved) << "back at the top level";
        EXPECT_EQ(moved->x, 10);
        EXPECT_EQ(moved->width, 100);
    }

    TEST_F(WindowScenarioTest, WindowsOfAnExitedProcessAreGoneAndCallsOnThemFail)
    {
        auto owner = probe("window Gone");
        ASSERT_TRUE(owner);
        // Fetched while the window exists; the title no longer finds it once its process is
        // killed.
        const std::uint32_t id = windowId(u"Gone");
        ASSERT_TRUE(device().kill(*owner));
        EXPECT_FALSE(window(u"Gone"));
        auto poke = probe("poke P " + std::to_string(id) + " 3 all");
        ASSERT_TRUE(poke);
        EXPECT_EQ(waitForExit(*poke), std::optional<std::int32_t>(0));
        // The first of the three posts already fails, at index 0, and each other kind of call on
        // the dead window reports the same error 1400.
        EXPECT_EQ(journal("P"),
            (std::vector<std::string> {
                "post failed at 0 with 1400", "send 1400", "move 1400", "show 1400", "timer 1400" }));
    }

    TEST_F(WindowScenarioTest, AWindowThatStopsReadingFillsItsQueueAndNothingElse)
    {
        ASSERT_TRUE(probe("window Stuck"));
        ASSERT_TRUE(device().key('S'));
        ASSERT_TRUE(sync());
        const std::uint32_t id = windowId(u"Stuck");
        auto poke = probe("poke P " + std::to_string(id) + " 5000");
        ASSERT_TRUE(poke);
        // Not sending: a send to a thread that never reads would wait for ever, as on the handheld.
        EXPECT_EQ(waitForExit(*poke), std::optional<std::int32_t>(0));
        // The index counts from 0, so posts 0 to 4095 were accepted and the 4097th was refused
        // with error 1816, well short of the 5000 asked for.
        EXPECT_EQ(journal("P"), std::vector<std::string> { "post failed at 4096 with 1816" });
        // The tree has to come from the program that owns the window. That one no longer reads, so
        // the request must end with an error instead of hanging the device.
        auto tree = device().windowTree(id);
        ASSERT_FALSE(tree);
        EXPECT_NE(tree.error().find("did not answer"), std::string::npos) << tree.error();
        // A new window that still gets its key shows that the full queue belongs to Stuck alone.
        ASSERT_TRUE(probe("window Other"));
        ASSERT_TRUE(device().key('Q'));
        ASSERT_TRUE(sync());
        EXPECT_EQ(journal("Other", { 0x100 }), std::vector<std::string> { "posted 100 51 1" });
        EXPECT_TRUE(device().status());
    }

    TEST_F(WindowScenarioTest, NonsenseEndsTheConnectionWithALoggedReasonAndNothingElse)
    {
        ASSERT_TRUE(probe("window Bystander"));
        const struct {
            const char* kind;
            const char* reason;
        } cases[] = {
            { "relation", "misbehaved: get_related_window: bad relation 9" },
            { "await", "misbehaved: await_send_result: not its send 77" },
        };
        for (const auto& c : cases) {
            // Each kind needs a fresh process, since the nonsense ends the connection of the one
            // that sent it.
            auto pid = probe(std::string("nonsense ") + c.kind);
            ASSERT_TRUE(pid);
            EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(255)) << c.kind;
            const auto log = eventLog();
            // Looks for the reason inside any line, because the log also holds other events and
            // each line may carry more text around it.
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.find(c.reason) != std::string::npos;
            })) << c.reason;
        }
        // The bystander was connected throughout, so its key press shows that the other
        // connections and the input survived.
        ASSERT_TRUE(device().key('A'));
        ASSERT_TRUE(sync());
        EXPECT_EQ(journal("Bystander", { 0x100 }), std::vector<std::string> { "posted 100 41 1" });
    }

    TEST_F(WindowScenarioTest, TheOwningProcessDescribesItsWindowTree)
    {
        ASSERT_TRUE(probe("window Tree children at 0 0 300 200"));
        const std::uint32_t id = windowId(u"Tree");
        auto tree = device().windowTree(id);
        ASSERT_TRUE(tree) << tree.error();
        struct Expected {
            std::u16string className, text;
            int x, y, width, height;
            bool visible, enabled;
            std::size_t parentIndex; // index of the parent node; the top-level window is its own
        };
        // Parents come before their children. Positions are relative to the parent: the EDIT at
        // (5, 5) belongs to Group, which itself begins at (10, 60).
        const std::vector<Expected> expected = {
            { u"Probe", u"Tree", 0, 0, 300, 200, true, true, 0 },
            { u"BUTTON", u"OK", 10, 20, 80, 30, true, true, 0 },
            { u"STATIC", u"Group", 10, 60, 200, 100, true, false, 0 },
            { u"EDIT", u"secret", 5, 5, 50, 20, false, true, 2 },
        };
        const auto& nodes = tree.value();
        // Fatal, because the loop below indexes both lists together and looks up parents by
        // position.
        ASSERT_EQ(nodes.size(), expected.size());
        EXPECT_EQ(nodes[0].id, id);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& want = expected[i];
            const auto& got = nodes[i];
            EXPECT_EQ(got.className, want.className) << i;
            EXPECT_EQ(got.text, want.text) << i;
            EXPECT_EQ((std::vector<int> { got.x, got.y, got.width, got.height }),
                (std::vector<int> { want.x, want.y, want.width, want.height }))
                << i;
            EXPECT_EQ(got.visible, want.visible) << i;
            EXPECT_EQ(got.enabled, want.enabled) << i;
            // Node 0 is the top-level window, so its parent is not compared. For the EDIT, index 2
            // must lead to the id of the STATIC.
            if (i > 0) {
                EXPECT_EQ(got.parent, nodes[want.parentIndex].id) << i;
            }
        }
        EXPECT_FALSE(device().windowTree(12345)) << "unknown window";
    }

    TEST_F(WindowScenarioTest, ANestedLoopEndsWithItsResultAndPaintingCanBeForced)
    {
        ASSERT_TRUE(probe("window Modal at 0 0 100 100"));
        const auto paints = [&] { return journal("Modal", { 0xF }).size(); };
        const std::size_t before = paints();
        ASSERT_TRUE(device().key('U'));
        ASSERT_TRUE(sync());
        // One more paint exactly: none would mean that the forced update did nothing, two that the
        // region was still marked as needing paint.
        EXPECT_EQ(paints(), before + 1) << "painted at once, and not again from the queue";
        // N enters a nested message loop and D ends it; the journal then shows 5 as the loop's
        // result.
        ASSERT_TRUE(device().key('N'));
        ASSERT_TRUE(device().key('D'));
        ASSERT_TRUE(sync());
        const auto lines = journal("Modal");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "nested 5"), 1);
        // The outer loop runs on: a quit still ends the program.
        ASSERT_TRUE(device().key('Q'));
        ASSERT_TRUE(sync());
        // This probe was the only program started, so an empty process list means that the quit
        // reached the outer loop and ended it.
        EXPECT_TRUE(processes().empty());
    }

    TEST_F(WindowScenarioTest, AProgramReadsTheComposedScreen)
    {
        ASSERT_TRUE(probe("window Painted fill 102030 at 0 0 480 640"));
        ASSERT_TRUE(device().key('C'));
        ASSERT_TRUE(sync());
        const auto lines = journal("Painted");
        // The colour is compared in the screen's pixel format, hence toPixel(), while the fill
        // argument is written as red, green and blue.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "capture 480x640 " + hex(gfx::toPixel(gfx::rgb(0x10, 0x20, 0x30)))),
            lines.end());
    }

    TEST_F(WindowScenarioTest, HidingTheTopWindowShowsTheWindowBelowAtOnce)
    {
        ASSERT_TRUE(probe("window Bottom fill 0000FF at 0 0 480 640"));
        ASSERT_TRUE(probe("window Top fill FF0000 at 40 60 200 100"));
        const gfx::Pixel blue = gfx::toPixel(gfx::rgb(0, 0, 0xFF)), red = gfx::toPixel(gfx::rgb(0xFF, 0, 0));
        const gfx::Bitmap both = screenshot("both");
        ASSERT_EQ(both.surface().width(), 480);
        ASSERT_EQ(both.surface().height(), 640);
        // The right and lower edges are exclusive: 40 plus 200 gives x below 240, and 60 plus 100
        // gives y below 160.
        EXPECT_EQ(pixelsDiffering(both,
                      [&](int x, int y) { return x >= 40 && x < 240 && y >= 60 && y < 160 ? red : blue; }),
            0);

        ASSERT_TRUE(device().key('H')); // Top hides itself; nothing repaints Bottom
        ASSERT_TRUE(sync());
        EXPECT_EQ(pixelsDiffering(screenshot("hidden"), [&](int, int) { return blue; }), 0);
    }

    TEST_F(WindowScenarioTest, PaintingOutsideTheUpdateRegionNeverReachesTheScreen)
    {
        ASSERT_TRUE(probe("window Partial fill 0000FF at 0 0 480 640"));
        ASSERT_TRUE(device().key('G')); // green over everything, with only the 10 x 10 corner invalid
        ASSERT_TRUE(sync());
        const gfx::Pixel blue = gfx::toPixel(gfx::rgb(0, 0, 0xFF)),
                         green = gfx::toPixel(gfx::rgb(0, 0xFF, 0));
        // Just the 100 pixels of the corner may turn green; the rest must keep the earlier blue
        // although the program painted over everything.
        EXPECT_EQ(pixelsDiffering(
                      screenshot("partial"), [&](int x, int y) { return x < 10 && y < 10 ? green : blue; }),
            0);
    }

    TEST_F(WindowScenarioTest, ASwitchedOffDisplayShowsNothingUntilItIsOnAgain)
    {
        ASSERT_TRUE(probe("window Painted fill 102030 at 0 0 480 640"));
        const gfx::Pixel painted = gfx::toPixel(gfx::rgb(0x10, 0x20, 0x30)),
                         black = gfx::toPixel(gfx::rgb(0, 0, 0));
        // The window stays open while the display is off. Its colour must come back on switching
        // on, without the test asking for a repaint.
        ASSERT_TRUE(device().power(emu::PowerAction::off));
        EXPECT_EQ(pixelsDiffering(screenshot("off"), [&](int, int) { return black; }), 0);
        ASSERT_TRUE(device().power(emu::PowerAction::on));
        EXPECT_EQ(pixelsDiffering(screenshot("on"), [&](int, int) { return painted; }), 0);
    }

    // A program that reads the screen while another is half-way through a paint (red first, its
    // own colour 200 ms later) sees the finished window, not the half-painted one.
    TEST_F(WindowScenarioTest, AScreenReadWaitsForAPaintInProgress)
    {
        ASSERT_TRUE(probe("window Painter fill 00FF00 at 0 0 480 640 slowpaint"));
        // Reader is small and lies away from the corners, so it does not cover the pixel it reads
        // from Painter.
        ASSERT_TRUE(probe("window Reader fill 0000FF at 300 300 50 50 topmost capture"));
        ASSERT_TRUE(advance(std::chrono::milliseconds(200))); // both timers fire together
        std::vector<std::string> corners;
        for (const std::string& line : journal("Reader"))
            if (line.rfind("corner ", 0) == 0)
                corners.push_back(line);
        // Exactly one reading, and it must be green; a read that did not wait would have found
        // red. This line holds an rgb() value, not a toPixel() one as in "capture".
        EXPECT_EQ(corners, std::vector<std::string> { "corner " + hex(gfx::rgb(0, 0xFF, 0)) });
    }

    TEST_F(WindowScenarioTest, RotationTurnsTheScreenshotAndReachesEveryWindow)
    {
        // Full is created first and Small lies on top of it, so the turned screen should show
        // both.
        ASSERT_TRUE(probe("window Full fullscreen fill 00FF00"));
        ASSERT_TRUE(probe("window Small fill FF0000 at 0 0 50 50"));
        auto turned = device().rotate(emu::DeviceControl::Orientation::landscape);
        ASSERT_TRUE(turned) << turned.error();
        // The device starts at 480 by 640, so landscape swaps the two sides.
        EXPECT_EQ(turned.value().width, 640u);
        EXPECT_EQ(turned.value().height, 480u);
        ASSERT_TRUE(sync());
        for (const char* name : { "Full", "Small" })
            EXPECT_EQ(journal(name, { 0x1A }), std::vector<std::string> { "sent 1A 3002 0" }) << name;
        // Full covered the turned screen again and was told its new size.
        EXPECT_EQ(
            journal("Full", { 0x5 }), std::vector<std::string> { "sent 5 0 " + hex((480u << 16) | 640u) });
        const gfx::Bitmap shot = screenshot("landscape");
        ASSERT_EQ(shot.surface().width(), 640);
        ASSERT_EQ(shot.surface().height(), 480);
        const gfx::Pixel green = gfx::toPixel(gfx::rgb(0, 0xFF, 0)), red = gfx::toPixel(gfx::rgb(0xFF, 0, 0));
        // Small keeps its size and place at the origin while Full fills the rest, including the
        // 160 columns that were not there before the turn.
        EXPECT_EQ(pixelsDiffering(shot, [&](int x, int y) { return x < 50 && y < 50 ? red : green; }), 0);
    }

} // namespace
} // namespace kv::test
