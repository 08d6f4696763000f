/*
 * Works through a chain of steps in which each needs the result of the one before: the name is
 * narrowed to ASCII, the file opened, its icon section read, the directory parsed, an entry and
 * then an image chosen, and the PNG decoded. The first step that fails ends the call with the null
 * icon.
 */
#include "platform/shell/ProgramIcon.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/shell/IconDirectory.h"
#include "platform/shell/ProgramFileSection.h"

#include <string>

namespace kv::shell {

ui::Icon loadProgramIcon(std::u16string_view programPath, std::u16string_view name, int pixelSize)
{
    std::string asciiName;
    for (char16_t unit : name) {
        // Refused before the file is opened; up to 0x7F the cast below loses nothing.
        if (unit > 0x7F)
            return {};
        asciiName.push_back(static_cast<char>(unit));
    }
    const auto file = kernel::Stream::open(programPath, "rb");
    if (!file)
        return {};
    const auto section = readProgramSection(*file, programIconSection, maxIconDirectoryBytes);
    if (!section)
        return {};
    const auto icons = parseIconDirectory(*section);
    const IconDirectoryEntry* icon = icons ? findIcon(*icons, asciiName) : nullptr;
    const IconImageData* image = icon ? bestIconImage(*icon, pixelSize) : nullptr;
    if (!image)
        return {};
    gfx::ImageLimits limits;
    limits.maxWidth = maxProgramIconSize;
    limits.maxHeight = maxProgramIconSize;
    gfx::Bitmap bitmap = gfx::decodePng(image->png, limits);
    // An image that is not the size it claims is as wrong as one that does not decode.
    if (!bitmap || bitmap.width() != image->size || bitmap.height() != image->size)
        return {};
    return { std::move(bitmap), icon->keyColor };
}

} // namespace kv::shell
