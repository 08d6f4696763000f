// Renders a page of text, copies and decoded images at 96 and 192 dpi into PNG files, so a
// person can judge the drawing library by eye.
// Usage: kv-gfx-gallery OUTPUT_FOLDER

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/Screen.h"
#include "tests/platform/gfx/ImageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace kv::gfx;

// makeIcon fills with this colour and the transparent copy leaves it out, so both must use the
// same value.
constexpr ColorRef kSkinKey = 0x7B7B00;

// Converts logical coordinates, meant for 96 dpi, into device pixels, so one layout serves both
// pages. The context is held by reference: a colour set by text() stays in force for later
// drawing.
struct Page {
    DeviceContext& dc;
    int dpi;

    // Adding 48, half of 96, rounds to the nearest pixel. The sign is put back afterwards because
    // integer division truncates towards zero; so at 144 dpi 1 becomes 192 / 96 = 2 and -1 becomes
    // -2, not a smaller step.
    int scale(int logical) const
    {
        const int magnitude = (std::abs(logical) * dpi + 48) / 96;
        return logical < 0 ? -magnitude : magnitude;
    }
    // The edges are scaled, not the width and height, so rectangles that share a logical edge
    // still share it after rounding.
    Rect scale(const Rect& r) const
    {
        return Rect { scale(r.left), scale(r.top), scale(r.right), scale(r.bottom) };
    }

    Font font(const char16_t* face, int logicalHeight, int weight, bool italic = false) const
    {
        // The height is passed negative, which in the GDI convention asks for the character height
        // without the internal leading.
        return Font::create(
            FontDescription { face, -scale(logicalHeight), weight, italic, FontQuality::ClearType, 0x20 });
    }

    void text(const std::u16string& content, const Rect& logical, unsigned flags, ColorRef color)
    {
        dc.setTextColor(color);
        Rect r = scale(logical);
        dc.drawText(content, r, flags);
    }

    // The lock screen's shadowed text: black offsets up-left and down-right, then the colour.
    void shadowed(const std::u16string& content, const Rect& logical, ColorRef color)
    {
        // The black copies are drawn first so that the coloured text covers them. The offsets are
        // logical: one pixel at 96 dpi, two at 192.
        text(content, logical.offset(-1, -1), 37, 0);
        text(content, logical.offset(1, 1), 37, 0);
        text(content, logical, 37, color);
    }
};

// A 44 x 44 (logical 22) icon in the skin's style: key-coloured corners around a badge.
Bitmap makeIcon(int size, ColorRef badge)
{
    Bitmap icon = Bitmap::create(size, size);
    const Surface s = icon.surface();
    s.fill(s.bounds(), toPixel(kSkinKey));
    // The disc stays inside the square: for size 90, c is 45 and the limit 2025 * 3 / 4 = 1518, so
    // along an axis it reaches 38 pixels from the centre (38 * 38 = 1444, but 39 * 39 = 1521). The
    // rest keeps the key colour.
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) < c * c * 3 / 4)
                s.set(x, y, toPixel(badge));
    return icon;
}

// One channel grows from left to right and the other two from top to bottom. As x and y stay below
// width and height, the channels stay below 80, 120 and 210, so none spills over into its
// neighbour.
Bitmap backgroundFor(int width, int height)
{
    Bitmap background = Bitmap::create(width, height);
    const Surface s = background.surface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.set(x, y,
                (static_cast<Pixel>(20 + 60 * y / height) << 16)
                    | (static_cast<Pixel>(40 + 80 * x / width) << 8)
                    | static_cast<Pixel>(110 + 100 * y / height));
    return background;
}

bool renderPage(int width, int height, int dpi, const std::filesystem::path& file)
{
    auto screen = Screen::create(width, height, dpi, dpi);
    if (!screen)
        return false;
    DeviceContext dc = screen->context();
    Page page { dc, dpi };
    // Covers the whole page first; the text after it is drawn with a transparent background so
    // that the gradient shows between the letters.
    dc.bitBlt(0, 0, width, height, backgroundFor(width, height), 0, 0, rop::SourceCopy);
    dc.setBackgroundMode(BackgroundMode::Transparent);

    // Time and date as the locked screen draws them.
    const Font timeFont = page.font(u"Tahoma", 40, 700);
    const Font dateFont = page.font(u"Tahoma", 24, 700, true);
    // Keeps the font the context came with, which is selected again before the page is written.
    Font previous = dc.selectFont(timeFont);
    page.shadowed(u"12:45", Rect { 0, 10, 240, 60 }, rgb(0xFF, 0xFF, 0xFF));
    dc.selectFont(dateFont);
    page.shadowed(u"16/12/2026", Rect { 0, 65, 240, 95 }, rgb(0xFF, 0xE0, 0x80));

    // Counter icons: transparent copies with the skin key, counts centred in their left half.
    const Bitmap icon = makeIcon(90, rgb(0xE0, 0x40, 0x30));
    dc.selectFont(page.font(u"Tahoma", 11, 700));
    // The left edges come to 9, 69, 128 and 187; the last icon ends at 231 of 240.
    const int xs[] = { 9, 240 / 3 - 11, (2 * 240) / 3 - 32, 240 - 53 };
    const char16_t* counts[] = { u"1", u"12", u"3", u"0" };
    for (int i = 0; i < 4; ++i) {
        const Rect at = page.scale(Rect::fromSize(xs[i], 100, 44, 44));
        dc.transparentBlt(at.left, at.top, at.width(), at.height(), icon, 0, 0, 90, 90, kSkinKey);
        page.text(counts[i], Rect { xs[i], 100, xs[i] + 22, 144 }, 37, rgb(0xFF, 0xFF, 0xFF));
    }

    // Faces, with the title strip's rule under them.
    struct Sample {
        const char16_t* face;
        int weight;
        const char16_t* label;
    };
    const Sample samples[]
        = { { u"Tahoma", 400, u"Tahoma regular 0123" }, { u"Tahoma", 700, u"Tahoma bold &Save" },
              { u"Comic Sans MS", 0, u"Comic Sans MS 0123" }, { u"System", 0, u"System: Enter Password" } };
    // From here on everything is placed relative to y. Four samples of 16 take it from 150 to 214,
    // and the last labels then end at 214 + 92 + 14 = 320, exactly the page height, so another
    // sample would push them off the page.
    int y = 150;
    for (const auto& sample : samples) {
        dc.selectFont(page.font(sample.face, 11, sample.weight));
        page.text(sample.label, Rect { 8, y, 232, y + 16 },
            text::Left | text::VerticalCenter | text::SingleLine, rgb(0xFF, 0xFF, 0xFF));
        y += 16;
    }
    dc.selectPen(Pen::solid(0));
    // Only y is scaled; width is already in device pixels.
    dc.moveTo(Point { 0, page.scale(y + 2) });
    dc.lineTo(Point { width, page.scale(y + 2) });

    // Word-wrapped text in an opaque box.
    dc.selectFont(page.font(u"Tahoma", 10, 400));
    // Opaque mode serves this box alone and is switched back below, or the image labels would get
    // filled boxes too.
    dc.setBackgroundMode(BackgroundMode::Opaque);
    dc.setBackgroundColor(rgb(0xFF, 0xFF, 0xF0));
    page.text(u"Please Wait While Short Term Files are ENCRYPTED", Rect { 8, y + 6, 120, y + 50 },
        text::Center | text::WordBreak, rgb(0x9C, 0, 0));
    dc.setBackgroundMode(BackgroundMode::Transparent);

    // An image button face drawn with the OR operation, and a pattern-filled panel.
    const Bitmap face = fixtures::testPattern(16, 16, 7);
    const Rect button = page.scale(Rect::fromSize(130, y + 6, 44, 44));
    dc.stretchBlt(button.left, button.top, button.width(), button.height(), face, 0, 0, 16, 16, 0x00EE00C6);
    const Rect panel = page.scale(Rect::fromSize(184, y + 6, 48, 44));
    // The tile is 12 device pixels at both resolutions, so the 48-wide panel holds four across at
    // 96 dpi and eight at 192.
    dc.fillRect(panel, Brush::pattern(makeIcon(12, rgb(0x30, 0xC0, 0x50))));
    dc.frameRect(panel, systemColorBrush(SystemColor::WindowFrame));

    // One decoded image of each format, enlarged.
    const Bitmap source = fixtures::testPattern(12, 12, 24);
    // All four files are encoded from the same source picture, so the results can be compared side
    // by side. Their order must match names below.
    const fixtures::Bytes files[] = { fixtures::makeBmp(source, { 8 }), fixtures::makePng(source),
        fixtures::makeJpeg(source, 90), fixtures::makeGif(source) };
    const char16_t* names[] = { u"BMP", u"PNG", u"JPEG", u"GIF" };
    dc.selectFont(page.font(u"Tahoma", 9, 700));
    for (int i = 0; i < 4; ++i) {
        const Bitmap decoded = decodeImage(files[i]);
        const Rect at = page.scale(Rect::fromSize(12 + 57 * i, y + 56, 40, 36));
        dc.stretchBlt(at.left, at.top, at.width(), at.height(), decoded, 0, 0, decoded.width(),
            decoded.height(), rop::SourceCopy);
        page.text(names[i], Rect::fromSize(12 + 57 * i, y + 92, 40, 14), 33, rgb(0xFF, 0xFF, 0xFF));
    }
    dc.selectFont(previous);
    // A failed write is reported the same way as a screen that could not be created: false, which
    // main turns into exit status 1.
    return writePngFile(file, screen->surface());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    // The error is not examined here; a folder that could not be made shows up when the first page
    // is written.
    std::filesystem::create_directories(folder, error);
    // The second page doubles both the pixels and the dpi, so each is 240 x 320 in logical units
    // and the fixed coordinates in renderPage fit both.
    const struct {
        int width, height, dpi;
        const char* name;
    } pages[] = { { 240, 320, 96, "gallery-96dpi.png" }, { 480, 640, 192, "gallery-192dpi.png" } };
    for (const auto& p : pages) {
        if (!renderPage(p.width, p.height, p.dpi, folder / p.name)) {
            std::fprintf(stderr, "could not write %s\n", (folder / p.name).c_str());
            return 1;
        }
        std::printf("%s\n", (folder / p.name).c_str());
    }
    return 0;
}
