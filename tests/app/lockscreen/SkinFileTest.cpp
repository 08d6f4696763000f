/*
 * Feeds whole skin files to readSkinFile() and single colour lines to parseSkinColorLine(). An
 * accepted file has a signature line, a colour line of three hexadecimal numbers and at least 45
 * image lines, whose names are joined to the folder of the skin file. The helpers build such a
 * text with one part varied, and the fixture writes it to a test device folder and reads it back.
 * The result is either a complete skin or none.
 */
#include "app/lockscreen/SkinFile.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

    const std::u16string skinPath = u"\\My Skins\\Night\\night.skn";

    // Numbering starts at 1 on each call, so two joined calls repeat names; the cases that do this
    // depend on the line count alone.
    std::string imageLines(int count, std::string_view prefix = "image")
    {
        std::string lines;
        for (int i = 1; i <= count; ++i)
            lines += std::string(prefix) + std::to_string(i) + ".bmp\n";
        return lines;
    }

    std::string skinText(std::string_view colour = "0x10 0x20 0x30", int images = 45)
    {
        return "Korvalo Skin Signature\n" + std::string(colour) + "\n" + imageLines(images);
    }

    class SkinFileTest : public ::testing::Test {
    protected:
        test::ListTestDevice device;

        std::optional<SkinFile> read(const std::string& text)
        {
            device.write(skinPath, text);
            return readSkinFile(skinPath);
        }
    };

    TEST_F(SkinFileTest, AcceptsCompleteFilesInTheirVariants)
    {
        struct Case {
            const char* what;
            std::string text;
            gfx::ColorRef colour;
            std::u16string first;
            std::u16string last;
        };
        // Each line feed becomes a pair, so the signature, colour and image lines are all tried
        // with a carriage return at the end. The expected paths contain none.
        const std::string crlf = [] {
            std::string text;
            for (char c : skinText())
                text += c == '\n' ? std::string("\r\n") : std::string(1, c);
            return text;
        }();
        // The first colour number is red and lands in the low byte: 0x10 0x20 0x30 gives 0x302010.
        // In the last row 44 numbered lines and key.jpg make up the 45.
        const Case cases[] = {
            { "plain", skinText(), 0x302010, u"\\My Skins\\Night\\image1.bmp",
                u"\\My Skins\\Night\\image45.bmp" },
            { "line ends with carriage returns", crlf, 0x302010, u"\\My Skins\\Night\\image1.bmp",
                u"\\My Skins\\Night\\image45.bmp" },
            { "46 image lines use the first 45", skinText("0x10 0x20 0x30", 46), 0x302010,
                u"\\My Skins\\Night\\image1.bmp", u"\\My Skins\\Night\\image45.bmp" },
            { "last line without a line feed", skinText().substr(0, skinText().size() - 1), 0x302010,
                u"\\My Skins\\Night\\image1.bmp", u"\\My Skins\\Night\\image45.bmp" },
            { "relative folders are appended unchanged",
                "Korvalo Skin Signature\n0x00 0x80 0xFF\n" + imageLines(44) + "parts\\..x\\key.jpg\n",
                0xFF8000, u"\\My Skins\\Night\\image1.bmp", u"\\My Skins\\Night\\parts\\..x\\key.jpg" },
        };
        for (const Case& c : cases) {
            const auto skin = read(c.text);
            // This check and the one on the size stop the test, because the lines after them
            // dereference the optional and call front() and back() on the vector.
            ASSERT_TRUE(skin) << c.what;
            EXPECT_EQ(skin->textColor, c.colour) << c.what;
            ASSERT_EQ(skin->files.size(), skin::imageCount) << c.what;
            EXPECT_EQ(skin->files.front(), c.first) << c.what;
            EXPECT_EQ(skin->files.back(), c.last) << c.what;
        }
    }

    TEST_F(SkinFileTest, RefusesIncompleteOrMalformedFiles)
    {
        struct Case {
            const char* what;
            std::string text;
        };
        // 44 ordinary names and this one of 260 characters make 45 lines, so the refusal cannot
        // come from the count.
        std::string longName = "Korvalo Skin Signature\n0x1 0x2 0x3\n" + imageLines(44);
        longName += std::string(256, 'a') + ".bmp\n";
        // The counts isolate the bad image line: 20 + 1 + 24 is 45 lines including the short name,
        // while 10 + 35 is 45 good names around the empty line, which is therefore refused and not
        // skipped.
        const Case cases[] = {
            { "empty file", "" },
            { "signature with a trailing blank", "Korvalo Skin Signature \n0x1 0x2 0x3\n" + imageLines(45) },
            { "signature in other letters", "korvalo skin signature\n0x1 0x2 0x3\n" + imageLines(45) },
            { "no colour line", "Korvalo Skin Signature\n" },
            { "two colours", skinText("0x10 0x20") },
            { "colour without 0x", skinText("10 20 30") },
            { "colour not hexadecimal", skinText("0xZZ 0x20 0x30") },
            { "colour line led by a blank", skinText(" 0x10 0x20 0x30") },
            { "44 image lines", skinText("0x10 0x20 0x30", 44) },
            { "an image line of 5 characters",
                "Korvalo Skin Signature\n0x1 0x2 0x3\n" + imageLines(20) + "a.bmp\n" + imageLines(24) },
            { "an empty image line",
                "Korvalo Skin Signature\n0x1 0x2 0x3\n" + imageLines(10) + "\n" + imageLines(35) },
            { "an image line beyond 255 characters", longName },
        };
        for (const Case& c : cases)
            EXPECT_FALSE(read(c.text)) << c.what;
    }

    TEST_F(SkinFileTest, MissingFileIsNoSkin)
    {
        EXPECT_FALSE(readSkinFile(u"\\nowhere\\none.skn"));
    }

    TEST(SkinColorLineTest, ReadsAsTheScanPatternDoes)
    {
        struct Case {
            std::u16string_view line;
            std::optional<gfx::ColorRef> colour;
        };
        // 0x1FF keeps its low byte 0xFF and 0x100 becomes 0, so with 0x2 the colour is 0x0200FF;
        // -1 has all bits set and also ends as 0xFF. The leading 0x needs a small x, and text
        // after the third number is ignored.
        const Case cases[] = {
            { u"0x00 0x80 0xFF", 0xFF8000 },
            { u"0xff 0xc8 0x0", 0x00C8FF },
            { u"0x1\t \t0x2   0x3", 0x030201 },
            { u"0x1 0x2\t0x3", 0x030201 },
            { u"0x1FF 0x100 0x2", 0x0200FF }, // each number modulo 256
            { u"0x 12 0x0 0x0", 0x000012 }, // the number skips blanks before it
            { u"0x0x12 0x0 0x0", 0x000012 }, // and a further 0x
            { u"0x-1 0x0 0x0", 0x0000FF },
            { u"0x10 0x20 0x30 trailing words", 0x302010 },
            { u"0X10 0x20 0x30", std::nullopt },
            { u"0x10 0x20 0x", std::nullopt },
            { u"0x10 0x20", std::nullopt },
            { u"", std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(parseSkinColorLine(c.line), c.colour) << std::string(c.line.begin(), c.line.end());
    }

} // namespace
} // namespace kv
