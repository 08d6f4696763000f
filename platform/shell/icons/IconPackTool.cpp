// Writes a program's icon directory (platform/shell/IconDirectory.h) from rendered PNG images.
//
//   kv-icon-pack OUTPUT NAME:RRGGBB SIZE=IMAGE.png... [NAME:RRGGBB SIZE=IMAGE.png...]...
//
// Each NAME:RRGGBB starts an icon with its key colour; the SIZE=IMAGE arguments after it are its
// images, square PNGs of SIZE pixels.

#include "platform/shell/IconDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int fail(const std::string& reason)
{
    std::cerr << "kv-icon-pack: " << reason << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail(
            "usage: kv-icon-pack OUTPUT NAME:RRGGBB SIZE=IMAGE.png... [NAME:RRGGBB SIZE=IMAGE.png...]");
    // Every file is read before any entry points into the list, which must not move afterwards.
    std::vector<std::vector<std::uint8_t>> files;
    files.reserve(static_cast<std::size_t>(argc));
    std::vector<kv::shell::IconDirectoryEntry> icons;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            const std::size_t colon = argument.find(':');
            if (colon == std::string::npos || argument.size() - colon != 7)
                return fail("not NAME:RRGGBB: " + argument);
            const unsigned long rgb = std::strtoul(argument.c_str() + colon + 1, nullptr, 16);
            const auto key
                = static_cast<kv::gfx::ColorRef>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
            icons.push_back({ argument.substr(0, colon), key, {} });
            continue;
        }
        if (icons.empty())
            return fail("an image before any icon name: " + argument);
        const auto bytes = readFile(argument.substr(equals + 1));
        if (!bytes)
            return fail("cannot read " + argument.substr(equals + 1));
        files.push_back(*bytes);
        icons.back().images.push_back({ std::atoi(argument.substr(0, equals).c_str()), files.back() });
    }
    const auto directory = kv::shell::encodeIconDirectory(icons);
    if (!directory)
        return fail("the icons break the directory's rules (names, sizes, counts)");
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(directory->data()), static_cast<std::streamsize>(directory->size()));
    return out.good() ? 0 : fail(std::string("cannot write ") + argv[1]);
}
