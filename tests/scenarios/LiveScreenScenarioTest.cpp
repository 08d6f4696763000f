// What the browser viewer asks of devd: a held watch answered only when the composed screen
// changed, and stylus drags that stay with the window they began on.

#include "tests/harness/DeviceTest.h"

#include "platform/kernel/TextConversion.h"

#include <future>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;
    using Phase = emu::DeviceControl::StylusPhase;

    const std::filesystem::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view probePath = u"\\Windows\\WindowProbe.exe";

    class LiveScreenScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            // Only puts the probe in place; each test starts its own windows through probe().
            ASSERT_TRUE(pushProgram(programs / "WindowProbe", probePath));
        }

        void probe(const std::string& arguments)
        {
            // Each call starts another probe with its own command line, so one test can have
            // several windows side by side.
            ASSERT_TRUE(run(probePath, kernel::toUtf16(arguments)));
            ASSERT_TRUE(sync());
        }

        // The stylus messages (0x200-0x202) a probe's window received, as journal lines.
        std::vector<std::string> stylusLines(const std::string& name)
        {
            // The log is named after the window: window A writes to "\A.log". Lines that don't
            // begin with "posted 20" are dropped, so other messages don't disturb the comparisons.
            std::vector<std::string> lines = deviceFileLines(kernel::toUtf16("\\" + name + ".log"));
            std::erase_if(lines, [](const std::string& line) { return !line.starts_with("posted 20"); });
            return lines;
        }

        std::unique_ptr<emu::DeviceControl> secondConnection()
        {
            // A held watch blocks its caller, so it gets a connection of its own and device()
            // stays free for the test. On failure the result is null, which the caller must check.
            auto connection = emu::DeviceControl::connect(deviceDir());
            EXPECT_TRUE(connection) << connection.error();
            return connection ? std::move(connection.value()) : nullptr;
        }
    };

    std::uint32_t pixelAt(const emu::DeviceControl::ScreenImage& image, std::uint32_t x, std::uint32_t y)
    {
        // Pixels lie row by row: (15, 25) on a screen 480 wide is index 25 * 480 + 15 = 12015. An
        // x beyond the width would read from a later row, as only the total index is checked.
        return image.pixels.at(std::size_t { y } * image.width + x);
    }

    TEST_F(LiveScreenScenarioTest, WatchAnswersWithTheComposedScreenOnlyOnceItChanged)
    {
        // Change numbers start at 1, so asking with 0 is answered at once with the present screen.
        auto first = device().watchScreen(0);
        ASSERT_TRUE(first) << first.error();
        EXPECT_GE(first.value().change, 1u);
        EXPECT_EQ(first.value().width, 480u);
        EXPECT_EQ(first.value().height, 640u);
        EXPECT_EQ(pixelAt(first.value(), 15, 25), 0x00FFFFFFu) << "the empty desktop";

        // The window covers x 10 to 39 and y 20 to 59, so (15, 25) lies inside it and (9, 25) just
        // left of its edge.
        probe("window A fill 3366CC at 10 20 30 40");
        auto painted = device().watchScreen(first.value().change);
        ASSERT_TRUE(painted) << painted.error();
        EXPECT_GT(painted.value().change, first.value().change);
        // The window shows once painted; an answer may come between its creation and its paint.
        for (int more = 0; more < 5 && pixelAt(painted.value(), 15, 25) != 0x003366CCu; ++more) {
            // Passes on the number just received, so the next answer is a newer screen and not the
            // same one again.
            painted = device().watchScreen(painted.value().change);
            ASSERT_TRUE(painted) << painted.error();
        }
        EXPECT_EQ(pixelAt(painted.value(), 15, 25), 0x003366CCu);
        EXPECT_EQ(pixelAt(painted.value(), 9, 25), 0x00FFFFFFu);

        // Nothing changes while the device idles: the watch stays held until the screen turns.
        auto watcher = secondConnection();
        ASSERT_TRUE(watcher);
        // The last seen number is copied into the lambda, while the connection is captured by
        // reference and must outlive the call.
        auto held = std::async(
            std::launch::async, [&, seen = painted.value().change] { return watcher->watchScreen(seen); });
        ASSERT_TRUE(sync());
        EXPECT_EQ(held.wait_for(300ms), std::future_status::timeout) << "answered an unchanged screen";
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        // Blocks until the watch is answered; the turn is the change that releases it.
        auto turned = held.get();
        ASSERT_TRUE(turned) << turned.error();
        EXPECT_EQ(turned.value().width, 640u);
        EXPECT_EQ(turned.value().height, 480u);
    }

    TEST_F(LiveScreenScenarioTest, DisconnectEndsAWatchHeldInAnotherThread)
    {
        auto watcher = secondConnection();
        ASSERT_TRUE(watcher);
        auto first = watcher->watchScreen(0);
        ASSERT_TRUE(first) << first.error();
        auto held
            = std::async(std::launch::async, [&] { return watcher->watchScreen(first.value().change); });
        EXPECT_EQ(held.wait_for(100ms), std::future_status::timeout);
        // Called from this thread while the other one waits inside watchScreen. The held call must
        // then come back with an error and not hang.
        watcher->disconnect();
        EXPECT_FALSE(held.get());
        EXPECT_TRUE(device().status()) << "the device serves on";
    }

    TEST_F(LiveScreenScenarioTest, StylusDragStaysWithTheWindowItBeganOn)
    {
        // The windows meet at x = 240. A sits at the screen's origin, so its client coordinates
        // equal the screen's.
        probe("window A at 0 0 240 640");
        probe("window B at 240 0 240 640");
        // The 1 says that the stylus is down. The position has y in the high and x in the low 16
        // bits, in hex: 50 is 32 and 100 is 0064, 60 is 3C and 300 is 012C.
        const std::string start = "1 320064", outside = "1 3C012C"; // (100, 50) and (300, 60) in A

        ASSERT_TRUE(device().stylus(Phase::down, 100, 50));
        ASSERT_TRUE(device().stylus(Phase::move, 300, 60)) << "over B, still A's";
        ASSERT_TRUE(device().stylus(Phase::up, 300, 60));
        ASSERT_TRUE(sync());
        EXPECT_EQ(stylusLines("A"),
            (std::vector<std::string> {
                "posted 201 " + start, "posted 200 " + outside, "posted 202 0 3C012C" }));
        EXPECT_TRUE(stylusLines("B").empty());

        // With the stylus up, moves reach nobody and a second lift is refused.
        EXPECT_TRUE(device().stylus(Phase::move, 120, 70));
        auto lift = device().stylus(Phase::up, 120, 70);
        ASSERT_FALSE(lift);
        EXPECT_EQ(lift.error(), "the stylus is not down");
        ASSERT_TRUE(sync());
        // Still the three lines of the drag: neither the loose move nor the refused lift reached
        // A.
        EXPECT_EQ(stylusLines("A").size(), 3u);
    }

    TEST_F(LiveScreenScenarioTest, StylusLeftOfTheWindowGivesNegativeClientCoordinates)
    {
        probe("window A at 100 100 200 200");
        ASSERT_TRUE(device().stylus(Phase::down, 150, 150));
        // The window starts at (100, 100), so this point is (-10, -5) in it. As 16-bit values
        // these are FFF6 and FFFB, which a program has to read as signed.
        ASSERT_TRUE(device().stylus(Phase::move, 90, 95));
        ASSERT_TRUE(device().stylus(Phase::up, 90, 95));
        ASSERT_TRUE(sync());
        // -10 and -5 in the low and high 16 bits.
        EXPECT_EQ(stylusLines("A"),
            (std::vector<std::string> {
                "posted 201 1 320032", "posted 200 1 FFFBFFF6", "posted 202 0 FFFBFFF6" }));
    }

} // namespace
} // namespace kv::test
