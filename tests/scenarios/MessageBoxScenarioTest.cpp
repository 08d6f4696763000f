// A message box stays centred on the screen as it turns, at both resolutions, and keeps answering
// taps on its buttons where they are drawn.

#include "tests/harness/DeviceTest.h"

#include "platform/kernel/TextConversion.h"

namespace kv::test {
namespace {

    constexpr std::u16string_view questionTitle = u"Question";
    // The number of the No button is also the answer that the probe logs, which is why the last
    // test step expects "asked 7".
    constexpr std::uint32_t askButton = 18, noButton = 7;

    class MessageBoxTurnTest : public DeviceTest, public ::testing::WithParamInterface<std::string> {
    protected:
        std::string profileName() const override { return GetParam(); }

        void SetUp() override
        {
            DeviceTest::SetUp();
            // A fatal failure in the base SetUp returns only from that function, so it has to be
            // asked for before the device is used.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(
                std::filesystem::path(KV_SCENARIO_PROGRAMS) / "DialogProbe", u"\\DialogProbe.exe"));
        }

        // Works from the screen size that the turn reported. Its assertions leave only this
        // helper, not the test that called it, so the caller checks the boxes it needs itself.
        void expectCentred(const emu::ControlResult<emu::DeviceControl::ScreenSize>& screen, const char* when)
        {
            ASSERT_TRUE(screen) << screen.error();
            const auto box = findWindow(questionTitle);
            ASSERT_TRUE(box) << when;
            const int width = static_cast<int>(screen.value().width);
            const int height = static_cast<int>(screen.value().height);
            // Integer division drops the half pixel: a box 301 wide on a screen 480 wide belongs
            // at 89, not 89.5.
            EXPECT_EQ(box->x, (width - box->width) / 2) << when;
            EXPECT_EQ(box->y, (height - box->height) / 2) << when;
            EXPECT_LE(box->width, width) << when;
        }
    };

    TEST_P(MessageBoxTurnTest, TheBoxIsCentredAgainAfterEachTurnAndStillAnswers)
    {
        const auto pid = run(u"\\DialogProbe.exe", u"form F");
        ASSERT_TRUE(pid);
        ASSERT_TRUE(sync());
        ASSERT_TRUE(tapControl(u"Form", askButton));
        // Asking for portrait first fixes the starting orientation and also yields the screen size
        // for the check.
        expectCentred(device().rotate(emu::DeviceControl::Orientation::portrait), "portrait at first");
        const auto portrait = findWindow(questionTitle);

        const auto landscape = device().rotate(emu::DeviceControl::Orientation::landscape);
        ASSERT_TRUE(sync());
        expectCentred(landscape, "turned to landscape");
        const auto turned = findWindow(questionTitle);
        ASSERT_TRUE(portrait && turned);
        EXPECT_NE(turned->y, portrait->y) << "the box kept its place";

        const auto back = device().rotate(emu::DeviceControl::Orientation::portrait);
        ASSERT_TRUE(sync());
        expectCentred(back, "turned back");

        // The box is turned once more so that the tap meets one that has moved since it opened.
        // The closed box and the logged answer together show that the button still works.
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        ASSERT_TRUE(tapControl(questionTitle, noButton));
        EXPECT_FALSE(findWindow(questionTitle)) << "No did not answer after the turn";
        EXPECT_EQ(deviceFileLines(u"\\F.log").back(), "asked 7");
    }

    INSTANTIATE_TEST_SUITE_P(Profiles, MessageBoxTurnTest, ::testing::Values("vga", "qvga"));

} // namespace
} // namespace kv::test
