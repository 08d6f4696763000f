// The shell's small icons: which icon an item gets, and the artwork compiled in for both sizes.

#include "platform/shell/SystemImageList.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

    // The folder attribute wins over the name: \Photos.jpg marked as a directory gets the folder
    // icon, not the image one.
    TEST(SystemImageListTest, IconFollowsTheFolderAttributeElseTheExtensionIgnoringCase)
    {
        // Only the last extension of the last path part counts. In \a.b\README the dot belongs to
        // the folder, so the item is a plain file; notes.txt.kvenc is encrypted, not text; a
        // trailing dot leaves an empty extension and the plain file icon.
        const struct {
            std::u16string_view path;
            std::uint32_t attributes;
            int icon;
        } cases[] = {
            { u"\\My Documents", kernel::attributeDirectory, systemIcon::folder },
            { u"\\Photos.jpg", kernel::attributeDirectory, systemIcon::folder },
            { u"\\a\\b.JPG", 0, systemIcon::image },
            { u"\\a\\b.png", 0, systemIcon::image },
            { u"\\Sounds\\lock.wav", 0, systemIcon::sound },
            { u"\\notes.txt", 0, systemIcon::text },
            { u"\\notes.txt.kvenc", 0, systemIcon::encrypted },
            { u"\\Windows\\shell.EXE", 0, systemIcon::program },
            { u"\\README", 0, systemIcon::file },
            { u"\\a.b\\README", 0, systemIcon::file },
            { u"\\archive.zip", 0, systemIcon::file },
            { u"\\trailing.", 0, systemIcon::file },
        };
        for (const auto& item : cases)
            EXPECT_EQ(systemIconIndex(item.path, item.attributes), item.icon);
    }

    TEST(SystemImageListTest, EveryIconIsDrawnAtBothSizesOnTheKeyColour)
    {
        // Slot 0 counts the 16-pixel pictures, slot 1 the 32-pixel ones.
        int atSize[2] = { 0, 0 };
        for (const detail::SystemIconArt& art : detail::systemIconArt()) {
            // This has to stop the test, because the index below would count any size other than
            // 32 as 16.
            ASSERT_TRUE(art.size == 16 || art.size == 32) << art.size;
            const gfx::Bitmap image = gfx::decodeImage(art.bytes);
            ASSERT_TRUE(image);
            EXPECT_EQ(image.size(), (gfx::Size { art.size, art.size }));
            // The corner is background: left out when drawn.
            EXPECT_EQ(gfx::toColorRef(image.surface().at(0, 0) & gfx::kPixelMask), systemIconKeyColor);
            // The comparison serves as the index: false is 0, true is 1.
            ++atSize[art.size == 32];
        }
        EXPECT_EQ(atSize[0], systemIcon::count);
        EXPECT_EQ(atSize[1], systemIcon::count);
    }

} // namespace
} // namespace kv::shell
