// Screenshot output: the pixels come back unchanged and the same pixels always give the
// same bytes, with nothing time-dependent in the file.

#include "platform/gfx/PngWriter.h"
#include "platform/gfx/ImageDecoder.h"
#include "tests/platform/gfx/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kv::gfx {
namespace {

    // Searches the whole file for the four type bytes and does not walk the chunk structure, so
    // compressed data that happened to hold the same bytes would count as a hit. The type must
    // have at least four characters.
    bool containsChunk(const std::vector<std::uint8_t>& png, const char* type)
    {
        return std::search(png.begin(), png.end(), type, type + 4) != png.end();
    }

    TEST(PngWriter, RoundTripsThePixelsOfAStridedSurface)
    {
        // A 5 x 3 view into a buffer with rows of 8 pixels, top bytes set to prove they are ignored.
        std::vector<Pixel> memory(8 * 3);
        // The largest index is 23, and 23 * 0x0A0B0C is 0xE6FE14, so the pattern stays within the
        // low 24 bits and gives all 24 pixels different values.
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = 0xFF000000u | static_cast<Pixel>(i * 0x0A0B0C);
        // Row 1 starts at memory[8]; an encoder that took the width for the stride would start it
        // at memory[5] and fail the comparison.
        const Surface view(memory.data(), 5, 3, 8);
        const Bitmap decoded = decodePng(encodePng(view));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded.size(), (Size { 5, 3 }));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(decoded.surface().at(x, y), view.at(x, y) & kPixelMask) << x << "," << y;
    }

    TEST(PngWriter, SamePixelsGiveTheSameBytes)
    {
        const Bitmap image = fixtures::testPattern(64, 48, 200);
        const auto first = encodePng(image.surface());
        const auto second = encodePng(Bitmap::copyOf(image.surface(), image.surface().bounds()).surface());
        // Two failed encodings would compare equal, so an empty result has to be ruled out first.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, second);
        EXPECT_FALSE(containsChunk(first, "tIME"));
        EXPECT_FALSE(containsChunk(first, "tEXt"));
    }

    TEST(PngWriter, WritesFilesAndRefusesInvalidSurfaces)
    {
        EXPECT_TRUE(encodePng(Surface {}).empty());
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        const auto folder
            = std::filesystem::temp_directory_path() / ("kv-gfx-png-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const Bitmap image = fixtures::testPattern(7, 5);
        EXPECT_TRUE(writePngFile(folder / "shot.png", image.surface()));
        EXPECT_EQ(loadImageFile(folder / "shot.png").size(), image.size());
        // The parent folder "missing" was not created, so the write has to fail and must not
        // create it.
        EXPECT_FALSE(writePngFile(folder / "missing" / "shot.png", image.surface()));
        EXPECT_FALSE(writePngFile(folder / "empty.png", Surface {}));
        std::filesystem::remove_all(folder);
    }

} // namespace
} // namespace kv::gfx
