/*
 * Decides whether an image equals its stored PNG and leaves evidence on disk when it does not. A
 * check first refuses an empty image, then either rewrites the golden, if the environment asks for
 * that, or loads it and tests presence, size and pixels in that order, stopping at the first
 * failure. The pixel pass paints the difference image while it counts, so a mismatch needs no
 * second pass. The device check puts a screenshot in front and then takes the same path with the
 * default golden folder.
 */
#include "tests/harness/GoldenImage.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/PngWriter.h"

#include <cstdlib>
#include <string>

namespace kv::test {

namespace {

    namespace fs = std::filesystem;

    // No faded pixel can equal this mark, since fading leaves each channel at 170 or more.
    constexpr gfx::Pixel differenceMark = 0x00FF0000; // red in memory order

    fs::path failureFolder()
    {
        return fs::path(KV_HARNESS_BINARY_DIR) / "golden-failures";
    }

    // Reads the environment on each call, so a test can switch modes between two checks. A value
    // other than exactly 1, such as "true", leaves the goldens alone.
    bool updating()
    {
        const char* value = std::getenv(updateGoldensVariable);
        return value && std::string_view(value) == "1";
    }

    // A third of the way from the pixel to white, so the red marks stand out.
    gfx::Pixel faded(gfx::Pixel pixel)
    {
        gfx::Pixel result = 0;
        for (int shift : { 0, 8, 16 }) {
            const unsigned channel = (pixel >> shift) & 0xFF;
            // The division rounds down: channel 0 becomes 255 * 2 / 3 = 170 and 255 stays 255, so
            // no channel can carry into the next.
            result |= static_cast<gfx::Pixel>(channel + (0xFF - channel) * 2 / 3) << shift;
        }
        return result;
    }

    struct Comparison {
        long long differing = 0;
        gfx::Point first;
        gfx::Bitmap difference;
    };

    // Needs two images of one size, which the caller checks first: the loops follow the actual
    // image and read the golden at the same coordinates.
    Comparison compare(const gfx::Bitmap& actual, const gfx::Bitmap& golden)
    {
        Comparison result;
        result.difference = gfx::Bitmap::create(actual.width(), actual.height());
        const gfx::Surface seen = actual.surface();
        const gfx::Surface expected = golden.surface();
        const gfx::Surface marks = result.difference.surface();
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                // Bits outside the colour mask are dropped on both sides, so they cannot cause a
                // mismatch.
                const gfx::Pixel pixel = seen.at(x, y) & gfx::kPixelMask;
                const bool same = pixel == (expected.at(x, y) & gfx::kPixelMask);
                marks.set(x, y, same ? faded(pixel) : differenceMark);
                // The count is tested before it grows, so only the first mismatch in row order is
                // recorded.
                if (!same && result.differing++ == 0)
                    result.first = gfx::Point { x, y };
            }
        return result;
    }

    std::string describe(const gfx::Bitmap& image)
    {
        return std::to_string(image.width()) + " x " + std::to_string(image.height());
    }

} // namespace

fs::path defaultGoldenFolder()
{
    return fs::path(KV_HARNESS_SOURCE_DIR) / "tests" / "golden";
}

::testing::AssertionResult matchesGoldenImage(
    const gfx::Bitmap& actual, std::string_view name, const fs::path& goldenFolder)
{
    // Comes before the update branch, so an empty image can never replace a golden.
    if (!actual)
        return ::testing::AssertionFailure() << "no image to compare with golden " << name;
    const fs::path golden = goldenFolder / (std::string(name) + ".png");
    if (updating()) {
        std::error_code error;
        // The error is dropped because a folder that could not be made shows up as a failed write
        // just below.
        fs::create_directories(golden.parent_path(), error);
        if (!gfx::writePngFile(golden, actual.surface()))
            return ::testing::AssertionFailure() << "cannot write golden " << golden;
        return ::testing::AssertionSuccess() << "golden " << golden << " rewritten";
    }

    const gfx::Bitmap expected = gfx::loadImageFile(golden);
    std::error_code error;
    fs::create_directories(failureFolder(), error);
    const fs::path actualFile = failureFolder() / (std::string(name) + ".actual.png");
    if (!expected) {
        gfx::writePngFile(actualFile, actual.surface());
        return ::testing::AssertionFailure()
            << "golden " << golden << " is missing or unreadable; the actual image is " << actualFile
            << " (set " << updateGoldensVariable << "=1 to take it)";
    }
    if (expected.size() != actual.size()) {
        gfx::writePngFile(actualFile, actual.surface());
        return ::testing::AssertionFailure()
            << "image is " << describe(actual) << ", golden " << golden << " is " << describe(expected)
            << "; actual image " << actualFile;
    }
    const Comparison comparison = compare(actual, expected);
    if (comparison.differing == 0)
        return ::testing::AssertionSuccess();
    const fs::path differenceFile = failureFolder() / (std::string(name) + ".diff.png");
    gfx::writePngFile(actualFile, actual.surface());
    gfx::writePngFile(differenceFile, comparison.difference.surface());
    return ::testing::AssertionFailure()
        << comparison.differing << " pixels differ from golden " << golden << ", the first at ("
        << comparison.first.x << ", " << comparison.first.y << "); actual " << actualFile << ", difference "
        << differenceFile;
}

::testing::AssertionResult screenMatchesGolden(
    emu::DeviceControl& device, const std::filesystem::path& scratch, std::string_view name)
{
    const fs::path file = scratch / (std::string(name) + ".screen.png");
    auto taken = device.screenshot(file);
    if (!taken)
        return ::testing::AssertionFailure() << "screenshot refused: " << taken.error();
    return matchesGoldenImage(gfx::loadImageFile(file), name);
}

} // namespace kv::test
