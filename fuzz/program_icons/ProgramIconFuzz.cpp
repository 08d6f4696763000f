// Feeds arbitrary bytes to the program-icon readers, both as a whole program file and as an icon
// directory on its own. Nothing may crash or read outside the bytes; a directory that parses is
// written back to exactly the same bytes, and every image it names is decoded within the limits.
#include "platform/gfx/ImageDecoder.h"
#include "platform/shell/IconDirectory.h"
#include "platform/shell/ProgramFileSection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void readDirectory(std::span<const std::uint8_t> bytes)
{
    const auto icons = kv::shell::parseIconDirectory(bytes);
    if (!icons)
        return;
    const auto written = kv::shell::encodeIconDirectory(*icons);
    check(written && std::ranges::equal(*written, bytes));
    kv::gfx::ImageLimits limits;
    limits.maxWidth = kv::shell::maxProgramIconSize;
    limits.maxHeight = kv::shell::maxProgramIconSize;
    for (const kv::shell::IconDirectoryEntry& icon : *icons)
        if (const kv::shell::IconImageData* image = kv::shell::bestIconImage(icon, 32))
            kv::gfx::decodePng(image->png, limits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const kv::shell::ReadAt readAt = [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > bytes.size() || into.size() > bytes.size() - offset)
            return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    };
    if (const auto section = kv::shell::readProgramSection(
            readAt, bytes.size(), kv::shell::programIconSection, kv::shell::maxIconDirectoryBytes)) {
        check(section->size() <= bytes.size());
        readDirectory(*section);
    }
    readDirectory(bytes);
    return 0;
}
