// Writes the seed corpus of the image decoder fuzz targets: small valid files of every
// variant the decoders know, and a few damaged ones. Run by make-seeds.sh.
#include "tests/platform/gfx/ImageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using kv::gfx::fixtures::Bytes;

// An existing folder is kept and a file of the same name is overwritten, so running again
// refreshes the seeds in place.
void save(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Works on its own copy of the bytes. The minimum matters because resize would otherwise pad a
// shorter file with zeros instead of leaving it as it is.
Bytes cut(Bytes bytes, std::size_t keep)
{
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    namespace fx = kv::gfx::fixtures;
    const std::filesystem::path root(argv[1]);
    // Each pattern is paired below with a depth that suits it: few with 1 bpp, some with 4 bpp,
    // many with 8 bpp and above. No side is a multiple of 4, so 8 and 24 bpp rows need padding.
    const auto few = fx::testPattern(11, 5, 2);
    const auto some = fx::testPattern(9, 6, 16);
    const auto many = fx::testPattern(7, 9, 120);

    // The options are filled by position, so reordering the fields of BmpOptions would silently
    // change which variant each file name stands for.
    const struct {
        const char* name;
        fx::BmpOptions options;
        const kv::gfx::Bitmap* image;
    } bmps[] = {
        { "1bpp.bmp", { 1 }, &few },
        { "4bpp.bmp", { 4 }, &some },
        { "8bpp.bmp", { 8 }, &many },
        { "8bpp-core.bmp", { 8, false, false, true }, &many },
        { "16bpp.bmp", { 16 }, &many },
        { "16bpp-fields.bmp", { 16, false, true }, &many },
        { "24bpp.bmp", { 24 }, &many },
        { "24bpp-topdown.bmp", { 24, true }, &many },
        { "32bpp.bmp", { 32 }, &many },
        { "32bpp-fields.bmp", { 32, false, true }, &many },
    };
    for (const auto& bmp : bmps)
        save(root / "bmp", bmp.name, fx::makeBmp(*bmp.image, bmp.options));
    // A file header and a 40-byte info header take 54 bytes, so keeping 60 leaves just two 24-bit
    // pixels.
    save(root / "bmp", "truncated.bmp", cut(fx::makeBmp(many, { 24 }), 60));

    save(root / "png", "rgb.png", fx::makePng(many));
    save(root / "png", "rgba.png", fx::makePng(many, true));
    // The PNG signature and IHDR chunk take 33 bytes, so 40 ends inside the header of the
    // following chunk.
    save(root / "png", "truncated.png", cut(fx::makePng(many), 40));

    save(root / "jpeg", "plain.jpg", fx::makeJpeg(many, 75));
    save(root / "jpeg", "truncated.jpg", cut(fx::makeJpeg(many, 75), 200));

    save(root / "gif", "plain.gif", fx::makeGif(many));
    save(root / "gif", "interlaced.gif", fx::makeGif(many, true));
    save(root / "gif", "two-frames.gif", fx::makeGif(some, false, 2));
    save(root / "gif", "truncated.gif", cut(fx::makeGif(many), 30));
    return 0;
}
