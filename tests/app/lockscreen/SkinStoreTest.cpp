/*
 * Checks SkinStore with the artwork in the program resources and with skins made in a test device
 * folder. A skin is loaded first, built-in or from a skin file, and images are then asked for by
 * resource number. For an external skin, the position of that number in skin::tableOrder selects
 * the image line of the file, so the test images have widths that encode their position. The
 * program resources are global state, set before each test and cleared after it.
 */
#include "app/lockscreen/SkinStore.h"
#include "app/res/ProgramResources.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/PngWriter.h"
#include "platform/ui/ResourceTable.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace kv {
namespace {

    class SkinStoreTest : public ::testing::Test {
    protected:
        test::ListTestDevice device;
        SkinStore store;

        // Built-in images are looked up in this table, so it has to be set before a test loads the
        // built-in skin or falls back to it.
        void SetUp() override { ui::setProgramResources(res::programResources()); }
        void TearDown() override { ui::setProgramResources({}); }

        // A one-colour PNG whose size tells it apart.
        void writeImage(std::u16string_view path, int width) const
        {
            gfx::Bitmap bitmap = gfx::Bitmap::create(width, 3);
            bitmap.surface().fill({ 0, 0, width, 3 }, 0x00336699);
            const auto bytes = gfx::encodePng(bitmap.surface());
            device.write(path, test::Bytes(bytes.begin(), bytes.end()));
        }

        // A complete external skin in \Skins whose image i (from 0) is i + 1 pixels wide.
        void writeExternalSkin(std::string_view colour = "0x00 0x80 0xFF")
        {
            std::string text = "Korvalo Skin Signature\n" + std::string(colour) + "\n";
            for (std::size_t i = 0; i < skin::imageCount; ++i) {
                // The skin file gets the bare name, which is resolved against its own folder,
                // \Skins, where the image is written too. The names are ASCII, so widening them
                // character by character gives valid UTF-16.
                const std::string name = "face" + std::to_string(i) + ".png";
                text += name + "\n";
                writeImage(u"\\Skins\\" + std::u16string(name.begin(), name.end()), static_cast<int>(i) + 1);
            }
            device.write(u"\\Skins\\blue.skn", text);
        }

        // A number that is not in the table yields the table size, so the caller would expect a
        // width one above that of the last test image and the comparison would fail.
        static int tableIndex(int number)
        {
            return static_cast<int>(std::find(skin::tableOrder.begin(), skin::tableOrder.end(), number)
                - skin::tableOrder.begin());
        }
    };

    // The built-in artwork has the roles' formats and pixel sizes, and its transparent areas are in
    // the key colour where the screens leave them out.
    TEST_F(SkinStoreTest, BuiltinImagesHaveTheirFormatsSizesAndKeyColours)
    {
        // teal stands for skin::keyColor and black for 0; with none the pixels are not checked.
        enum class Key { none, teal, black };
        struct Expected {
            gfx::ImageFormat format;
            int width, height;
            Key key;
        };
        using F = gfx::ImageFormat;
        // Keyed by image number, so a number entered twice counts once and fails the size check
        // below, which wants the 45 images of a skin and the program logo.
        std::map<int, Expected> expected;
        for (int n : { 165, 172, 190 })
            expected[n] = { F::Jpeg, 480, 600, Key::none };
        for (int n : { 207, 208, 209 })
            expected[n] = { F::Jpeg, 640, 480, Key::none };
        expected[170] = { F::Png, 480, 120, Key::none };
        expected[179] = { F::Png, 640, 120, Key::none };
        for (int n : { 171, 180 })
            expected[n] = { F::Png, 480, 120, Key::none };
        for (int n : { 175, 212 })
            expected[n] = { F::Png, 122, 90, Key::none };
        for (int n : { 142, 143, 144, 145, 147, 148, 149, 150, 213, 215, 217, 219, 221, 222, 224, 226 })
            expected[n] = { F::Png, 90, 90, Key::teal };
        for (int n : { 156, 157 })
            expected[n] = { F::Bmp, 44, 44, Key::teal };
        for (int n : { 166, 167 })
            expected[n] = { F::Bmp, 118, 56, Key::teal };
        for (int n : { 184, 185, 186, 187, 188, 189 })
            expected[n] = { F::Bmp, 120, 120, Key::teal };
        for (int n : { 194, 206 })
            expected[n] = { F::Bmp, 178, 80, Key::teal };
        for (int n : { 286, 284, 282, 287 })
            expected[n] = { F::Bmp, 90, 90, Key::teal };
        expected[288] = { F::Jpeg, 380, 80, Key::black };
        expected[skin::image::programLogo] = { F::Png, 128, 128, Key::teal };
        ASSERT_EQ(expected.size(), skin::imageCount + 1);

        for (const auto& [number, want] : expected) {
            const auto bytes = ui::findRawData(static_cast<ui::ResourceId>(number));
            ASSERT_TRUE(bytes) << number;
            EXPECT_EQ(gfx::detectImageFormat(*bytes), want.format) << number;
            const gfx::Bitmap image = SkinStore::loadBuiltinImage(number);
            ASSERT_TRUE(image) << number;
            EXPECT_EQ(image.size(), (gfx::Size { want.width, want.height })) << number;
            // The corner is left out of the drawing, the middle is drawn.
            const gfx::Pixel corner = image.surface().at(0, 0) & 0xFFFFFF;
            // The mask drops the top byte, so only the colour takes part in the comparison. In a
            // 90 by 90 image the middle is (45, 45).
            const gfx::Pixel middle = image.surface().at(want.width / 2, want.height / 2) & 0xFFFFFF;
            if (want.key == Key::teal) {
                EXPECT_EQ(corner, gfx::toPixel(skin::keyColor)) << number;
                EXPECT_NE(middle, gfx::toPixel(skin::keyColor)) << number;
            } else if (want.key == Key::black) {
                EXPECT_EQ(corner, 0u) << number;
                EXPECT_NE(middle, 0u) << number;
            }
        }
    }

    TEST_F(SkinStoreTest, BuiltinSkinHandsOutImagesByNumberOnce)
    {
        store.loadBuiltin();
        EXPECT_FALSE(store.external());
        EXPECT_EQ(store.textColor(), 0x00FFFFFFu);
        const gfx::Bitmap banner = store.image(skin::image::headerBanner);
        ASSERT_TRUE(banner);
        EXPECT_EQ(store.image(skin::image::headerBanner), banner) << "loaded once, then kept";
        // The logo does exist in the program resources, where loadBuiltinImage() finds it by the
        // same number, but image() serves only numbers that belong to the skin.
        EXPECT_FALSE(store.image(skin::image::programLogo)) << "the logo is not part of the skin";
        EXPECT_FALSE(store.image(0));

        store.unload();
        EXPECT_FALSE(store.loaded());
        EXPECT_FALSE(store.image(skin::image::headerBanner));
    }

    TEST_F(SkinStoreTest, ExternalSkinTakesImagesFromItsFilesInTableOrder)
    {
        writeExternalSkin();
        ASSERT_TRUE(store.loadExternal(u"\\Skins\\blue.skn"));
        EXPECT_TRUE(store.external());
        EXPECT_EQ(store.textColor(), 0x00FF8000u);
        // The width shows which file an image came from: the number at table position 7, for
        // example, must deliver face7.png, which is 8 pixels wide.
        for (int number :
            { skin::image::passwordBackground, skin::image::keypadDigit, skin::image::emailIcon }) {
            const gfx::Bitmap image = store.image(number);
            ASSERT_TRUE(image) << number;
            EXPECT_EQ(image.width(), tableIndex(number) + 1) << number;
        }
    }

    TEST_F(SkinStoreTest, MissingOrBrokenImageFilesAreAbsentAlone)
    {
        writeExternalSkin();
        // face3.png and face4.png belong to table positions 3 and 4. Loading still succeeds, since
        // the skin file itself is complete; the damage shows only when one of these two images is
        // asked for.
        std::filesystem::remove(device.host(u"\\Skins\\face3.png"));
        device.write(u"\\Skins\\face4.png", "not an image at all");
        ASSERT_TRUE(store.loadExternal(u"\\Skins\\blue.skn"));
        EXPECT_FALSE(store.image(skin::tableOrder[3]));
        EXPECT_FALSE(store.image(skin::tableOrder[4]));
        EXPECT_TRUE(store.image(skin::tableOrder[5]));
    }

    TEST_F(SkinStoreTest, UnusableExternalSkinFallsBackToTheBuiltinOneAndKeepsTheFile)
    {
        // Two colour numbers instead of three make the skin file unusable while its images stay in
        // place, so a store that mixed the two skins would be noticed.
        writeExternalSkin("0x00 0x80");
        const test::Bytes before = device.read(u"\\Skins\\blue.skn");
        // Where loadExternal() only reports failure, load() goes on to the built-in skin.
        store.load(std::u16string(u"\\Skins\\blue.skn"));
        EXPECT_FALSE(store.external());
        EXPECT_EQ(store.textColor(), 0x00FFFFFFu);
        EXPECT_TRUE(store.files().empty());
        // The test images are at most 45 pixels wide, so a width of 480 can only come from the
        // built-in image.
        const gfx::Bitmap background = store.image(skin::image::passwordBackground);
        ASSERT_TRUE(background);
        EXPECT_EQ(background.width(), 480) << "the built-in image, not the skin's";
        EXPECT_EQ(device.read(u"\\Skins\\blue.skn"), before);
    }

    TEST_F(SkinStoreTest, FailedExternalLoadLeavesTheStoreUnloaded)
    {
        // With a skin loaded beforehand, the checks show that the failed load discards it; on a
        // new store they could pass without any unloading.
        store.loadBuiltin();
        EXPECT_FALSE(store.loadExternal(u"\\Skins\\missing.skn"));
        EXPECT_FALSE(store.loaded());
        EXPECT_FALSE(store.image(skin::image::headerBanner));
    }

} // namespace
} // namespace kv
