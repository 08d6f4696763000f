/*
 * Writes a small encoded picture and some unusable files into a temporary device folder, then
 * loads each through its device path. A loaded image must have the right size and the one marked
 * pixel; anything else must give an empty bitmap, not an error. The device roots are shared state,
 * set before the loads and reset at the end.
 */
#include "platform/shell/ImageFile.h"

#include "platform/gfx/PngWriter.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <span>

namespace kv::shell {
namespace {

    namespace fs = std::filesystem;

    TEST(ImageFileTest, LoadsByContentAndGivesNoImageForAnythingElse)
    {
        kv::test::TemporaryFolder folder { "kv-image-file" };
        const fs::path root = folder.path() / "root";
        fs::create_directories(root / "Pictures" / "Album");
        kernel::setDeviceRoots({ root, {} });

        gfx::Bitmap source = gfx::Bitmap::create(3, 2);
        // The mark sits in the last column of the last row, so a picture that is flipped or cut
        // short would not pass.
        source.surface().set(2, 1, 0x00FF8000);
        const std::vector<std::uint8_t> png = gfx::encodePng(source.surface());
        ASSERT_FALSE(png.empty());
        const auto write = [&](const char* name, std::span<const std::uint8_t> bytes) {
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before it is loaded.
            std::ofstream(root / "Pictures" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        };
        write("photo.png", png);
        write("named wrongly.bmp", png);
        write("truncated.png", std::span(png).first(png.size() / 2));
        const std::string text = "not an image";
        write("notes.gif", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));

        struct Case {
            std::u16string_view path;
            std::size_t maxFileBytes;
            bool image;
        };
        // Letter case and a wrong extension do not matter. A limit one byte below the file's size
        // is enough to refuse it, as are a folder or a path without the leading backslash.
        const Case cases[] = {
            { u"\\Pictures\\PHOTO.PNG", 1 << 20, true },
            { u"\\Pictures\\named wrongly.bmp", 1 << 20, true },
            { u"\\Pictures\\photo.png", png.size() - 1, false },
            { u"\\Pictures\\truncated.png", 1 << 20, false },
            { u"\\Pictures\\notes.gif", 1 << 20, false },
            { u"\\Pictures\\missing.png", 1 << 20, false },
            { u"\\Pictures\\Album", 1 << 20, false },
            { u"Pictures\\photo.png", 1 << 20, false },
        };
        for (const Case& c : cases) {
            gfx::ImageLimits limits;
            limits.maxFileBytes = c.maxFileBytes;
            const gfx::Bitmap image = loadImageFile(c.path, limits);
            EXPECT_EQ(static_cast<bool>(image), c.image) << kernel::toUtf8(c.path);
            if (image) {
                EXPECT_EQ(image.width(), 3);
                EXPECT_EQ(image.height(), 2);
                // The mask leaves the top byte out, so just the colour is compared.
                EXPECT_EQ(image.surface().at(2, 1) & 0xFFFFFF, 0x00FF8000u);
            }
        }
        // The folder is removed when the test returns, so the roots must stop pointing to it for
        // later tests.
        kernel::setDeviceRoots({});
    }

} // namespace
} // namespace kv::shell
