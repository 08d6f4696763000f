// The widget gallery on a running device: every control laid out in both orientations and its
// look at both resolutions against golden images.

#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

namespace kv::test {

namespace {

    class GalleryScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(
                std::filesystem::path(KV_SCENARIO_PROGRAMS) / "Gallery", u"\\Windows\\gallery.exe"));
            ASSERT_TRUE(run(u"\\Windows\\gallery.exe"));
            ASSERT_TRUE(sync());
            ASSERT_TRUE(findWindow(u"Gallery"));
        }

        // Laid out and looking as its golden images, portrait then landscape.
        void showsBothOrientations(const std::string& profile, int width, int height)
        {
            expectLaidOut(width, height);
            EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-" + profile + "-portrait"));
            ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
            ASSERT_TRUE(sync());
            expectLaidOut(height, width);
            EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-" + profile + "-landscape"));
        }

        // Every control lies inside the screen, none over another.
        void expectLaidOut(int width, int height)
        {
            std::vector<emu::WindowNode> controls;
            for (const emu::WindowNode& node : controlTree(u"Gallery"))
                if (node.controlId != 0 && node.visible)
                    controls.push_back(node);
            ASSERT_EQ(controls.size(), 22u);
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const auto& a = controls[i];
                EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height)
                    << a.controlId;
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const auto& b = controls[j];
                    const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y
                        || b.y + b.height <= a.y;
                    // The combo box's height is its open list's.
                    if (a.controlId != 1115 && b.controlId != 1115) {
                        EXPECT_TRUE(apart) << a.controlId << " over " << b.controlId;
                    }
                }
            }
        }
    };

    TEST_F(GalleryScenarioTest, ShowsEveryControlInBothOrientationsAtHighResolution)
    {
        showsBothOrientations("vga", 480, 640);
    }

    class GalleryAt96DpiTest : public GalleryScenarioTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(GalleryAt96DpiTest, ShowsEveryControlInBothOrientationsAtLowResolution)
    {
        showsBothOrientations("qvga", 240, 320);
    }

} // namespace
} // namespace kv::test
