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
        expectLaidOut(480, 640);
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-vga-portrait"));
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        expectLaidOut(640, 480);
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-vga-landscape"));
    }

    class GalleryAt96DpiTest : public GalleryScenarioTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(GalleryAt96DpiTest, ShowsEveryControlInBothOrientationsAtLowResolution)
    {
        expectLaidOut(240, 320);
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-qvga-portrait"));
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        expectLaidOut(320, 240);
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "gallery-qvga-landscape"));
    }

} // namespace
} // namespace kv::test
