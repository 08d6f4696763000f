// A program's resource table: lookups by number of each kind, images decoded from their bytes,
// icons drawn with their key colour, and the table a program registers.

#include "platform/ui/ResourceTable.h"

#include "platform/gfx/PngWriter.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::ui {
namespace {

    constexpr gfx::ColorRef magenta = gfx::rgb(0xFF, 0, 0xFF);
    constexpr gfx::ColorRef green = gfx::rgb(0, 0x80, 0);

    // A 4 × 2 image: the left half magenta, the right half green.
    std::vector<std::uint8_t> twoColourPng()
    {
        gfx::Bitmap image = gfx::Bitmap::create(4, 2);
        image.surface().fill(gfx::Rect { 0, 0, 2, 2 }, gfx::toPixel(magenta));
        image.surface().fill(gfx::Rect { 2, 0, 4, 2 }, gfx::toPixel(green));
        // The tests get real PNG bytes made by the program's own encoder, so loading goes through
        // the same decoding as any other image.
        return gfx::encodePng(image.surface());
    }

    class ResourceTableTest : public ::testing::Test {
    protected:
        // Members are initialised in the order they are declared. The byte arrays come first, then
        // the entries that name them, then the table built from the entries; moving one below its
        // user would have it read before it is set.
        const std::vector<std::uint8_t> png = twoColourPng();
        const std::array<std::uint8_t, 3> logo = { 1, 2, 3 };
        const std::array<std::uint8_t, 4> garbage = { 'n', 'o', 'p', 'e' };
        const std::array<RawDataResource, 1> rawData = { { { 173, logo } } };
        // Entry 137 exists but its bytes are no image. This separates a failed decoding from a
        // number that is not found.
        const std::array<BitmapResource, 2> bitmaps = { { { 136, png }, { 137, garbage } } };
        const std::array<IconResource, 1> icons = { { { 128, png, magenta } } };
        static constexpr std::array<std::uint16_t, 4> saveCancelCommands
            = { 1007, 2, toolBarSeparator, 32771 };
        const std::array<ToolBarResource, 1> toolBars = { { { 181, 16, 15, saveCancelCommands } } };
        const std::array<StringResource, 2> strings = { { { 1, u"Save" }, { 2, u"" } } };
        // The table the tests hand to each lookup, so most of them do not depend on what the
        // program has registered.
        const ResourceTable table { rawData, bitmaps, icons, toolBars, strings };
    };

    TEST_F(ResourceTableTest, EachKindIsFoundByItsNumberOnly)
    {
        ASSERT_TRUE(findRawData(173, table));
        EXPECT_EQ(findRawData(173, table)->size(), 3u);
        EXPECT_FALSE(findRawData(136, table)) << "a bitmap number is not raw data";
        EXPECT_EQ(loadString(1, table), u"Save");
        // The result is optional: an entry with empty text gives an empty string, while the absent
        // number 3 gives no value. Callers can tell the two apart.
        EXPECT_EQ(loadString(2, table), u"") << "an empty string is there";
        EXPECT_EQ(loadString(3, table), std::nullopt);

        const ToolBarResource* bar = findToolBar(181, table);
        // Checked with ASSERT since the next lines go through the pointer.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->commands.size(), 4u);
        EXPECT_EQ(bar->buttonWidth, 16);
        EXPECT_EQ(findToolBar(136, table), nullptr);
    }

    TEST_F(ResourceTableTest, ImagesDecodeAndBadBytesGiveNoImage)
    {
        const gfx::Bitmap bitmap = loadBitmap(136, table);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap.size(), (gfx::Size { 4, 2 }));
        // (3, 1) is the last pixel of the last row, in the green half; the mask removes the bits
        // that are not colour before comparing.
        EXPECT_EQ(gfx::toColorRef(bitmap.surface().at(3, 1) & gfx::kPixelMask), green);
        EXPECT_FALSE(loadBitmap(137, table)) << "bytes that are no image";
        EXPECT_FALSE(loadBitmap(999, table));
        EXPECT_FALSE(loadIcon(136, table)) << "a bitmap number is not an icon";
    }

    TEST_F(ResourceTableTest, AnIconLeavesItsKeyColourTransparent)
    {
        const Icon icon = loadIcon(128, table);
        ASSERT_TRUE(icon);
        gfx::Bitmap target = gfx::Bitmap::create(8, 4);
        const gfx::ColorRef white = gfx::rgb(0xFF, 0xFF, 0xFF);
        target.surface().fill(target.surface().bounds(), gfx::toPixel(white));
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(target);
        // The 4 × 2 image is doubled to 8 × 4. Target (1, 1) comes from source (0, 0), which is
        // magenta and left out; target (6, 2) comes from source (3, 1), which is green.
        ASSERT_TRUE(icon.draw(context, gfx::Rect { 0, 0, 8, 4 }));
        auto colourAt
            = [&](int x, int y) { return gfx::toColorRef(target.surface().at(x, y) & gfx::kPixelMask); };
        EXPECT_EQ(colourAt(1, 1), white) << "the key colour shows what was beneath";
        EXPECT_EQ(colourAt(6, 2), green) << "scaled to the rectangle";
        // A default icon holds no image, and drawing it reports failure.
        EXPECT_FALSE(Icon {}.draw(context, gfx::Rect { 0, 0, 8, 4 }));
    }

    TEST_F(ResourceTableTest, LookupsWithoutATableReadTheProgramsOwn)
    {
        // This holds as long as no earlier test in the same process leaves a table registered.
        EXPECT_FALSE(loadString(1)) << "nothing is registered yet";
        setProgramResources(table);
        EXPECT_EQ(loadString(1), u"Save");
        EXPECT_TRUE(loadBitmap(136));
        // The registration is shared by the whole process, so an empty table is put back for the
        // tests that follow.
        setProgramResources(ResourceTable {});
    }

} // namespace
} // namespace kv::ui
