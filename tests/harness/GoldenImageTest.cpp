// The golden-image check: a match passes, a mismatch names the first differing pixel and leaves
// an actual and a difference image, and the update switch takes the actual image as golden.

#include "tests/harness/GoldenImage.h"

#include "platform/gfx/ImageDecoder.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;

    // The side length is a parameter so that a test can also produce an image whose size differs
    // from the golden's.
    gfx::Bitmap square(gfx::ColorRef colour, int size = 4)
    {
        gfx::Bitmap image = gfx::Bitmap::create(size, size);
        image.surface().fill(image.surface().bounds(), gfx::toPixel(colour));
        return image;
    }

    class GoldenImageTest : public ::testing::Test {
    protected:
        // Clears the switch on both sides of a test: a value set by the caller's shell would turn
        // comparisons into rewrites, and a test that stops at a failed ASSERT may leave it set.
        void SetUp() override { ::unsetenv(updateGoldensVariable); }
        void TearDown() override { ::unsetenv(updateGoldensVariable); }

        TemporaryFolder goldens_ { "kv-goldens" };
        const gfx::ColorRef blue = gfx::rgb(0, 0, 0xFF);
    };

    TEST_F(GoldenImageTest, UpdateWritesTheGoldenThatThenMatches)
    {
        // The temporary folder starts out empty, so this check has no golden to load.
        EXPECT_FALSE(matchesGoldenImage(square(blue), "golden-selftest", goldens_.path()))
            << "a missing golden fails";
        ::setenv(updateGoldensVariable, "1", 1);
        EXPECT_TRUE(matchesGoldenImage(square(blue), "golden-selftest", goldens_.path()));
        ::unsetenv(updateGoldensVariable);
        EXPECT_TRUE(fs::exists(goldens_.path() / "golden-selftest.png"));
        EXPECT_TRUE(matchesGoldenImage(square(blue), "golden-selftest", goldens_.path()));
    }

    TEST_F(GoldenImageTest, AMismatchLeavesADifferenceImage)
    {
        ::setenv(updateGoldensVariable, "1", 1);
        // An ASSERT, because without a stored golden the comparison below would fail for the wrong
        // reason.
        ASSERT_TRUE(matchesGoldenImage(square(blue), "golden-selftest", goldens_.path()));
        ::unsetenv(updateGoldensVariable);

        gfx::Bitmap changed = square(blue);
        // The only changed pixel, so the failure must report a count of 1 and this position, x
        // before y.
        changed.surface().set(2, 1, gfx::toPixel(gfx::rgb(0xFF, 0xFF, 0xFF)));
        const auto result = matchesGoldenImage(changed, "golden-selftest", goldens_.path());
        ASSERT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos)
            << result.message();
        EXPECT_NE(std::string(result.message()).find("(2, 1)"), std::string::npos) << result.message();

        // This build folder must be the one the harness writes its failures to.
        const gfx::Bitmap difference
            = gfx::loadImageFile(fs::path(KV_BINARY_DIR) / "golden-failures" / "golden-selftest.diff.png");
        ASSERT_TRUE(difference);
        EXPECT_EQ(difference.surface().at(2, 1) & gfx::kPixelMask, 0x00FF0000u)
            << "the differing pixel is red";
        // An equal pixel is faded, not marked: pure blue 0x0000FF becomes 0xAAAAFF.
        EXPECT_NE(difference.surface().at(0, 0) & gfx::kPixelMask, 0x00FF0000u);

        // The size check fails before any pixel is compared, so 5 x 5 against the stored 4 x 4 is
        // never read out of range.
        EXPECT_FALSE(matchesGoldenImage(square(blue, 5), "golden-selftest", goldens_.path()))
            << "another size";
        EXPECT_FALSE(matchesGoldenImage(gfx::Bitmap {}, "golden-selftest", goldens_.path())) << "no image";
    }

} // namespace
} // namespace kv::test
