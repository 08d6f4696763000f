/*
 * Builds one image list from the stored icon drawings and picks an index into it for a path. The
 * list is filled in the order of the systemIcon numbers, and that order alone makes the two halves
 * agree: systemIconIndex does not look at the list.
 */
#include "platform/shell/SystemImageList.h"

#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/SystemMetrics.h"

#include <array>
#include <string_view>
#include <utility>

namespace kv::shell {

namespace {

    struct ExtensionIcon {
        std::u16string_view extension;
        int icon;
    };

    constexpr std::array extensionIcons {
        ExtensionIcon { u"bmp", systemIcon::image },
        ExtensionIcon { u"jpg", systemIcon::image },
        ExtensionIcon { u"jpeg", systemIcon::image },
        ExtensionIcon { u"gif", systemIcon::image },
        ExtensionIcon { u"png", systemIcon::image },
        ExtensionIcon { u"wav", systemIcon::sound },
        ExtensionIcon { u"mp3", systemIcon::sound },
        ExtensionIcon { u"wma", systemIcon::sound },
        ExtensionIcon { u"mid", systemIcon::sound },
        ExtensionIcon { u"txt", systemIcon::text },
        ExtensionIcon { u"log", systemIcon::text },
        ExtensionIcon { u"ini", systemIcon::text },
        ExtensionIcon { u"kvenc", systemIcon::encrypted },
        ExtensionIcon { u"exe", systemIcon::program },
        ExtensionIcon { u"dll", systemIcon::program },
    };

    // Keeps the drawings of one size only and adds them in the order they come, so an icon's
    // position within each size must equal its systemIcon number.
    ui::ImageList makeList()
    {
        const int side = ui::systemMetric(ui::metric::smallIconWidth);
        ui::ImageList list({ side, side }, systemIconKeyColor);
        // The larger drawing scales down better than the smaller one scales up.
        const int drawn = side > 16 ? 32 : 16;
        for (const detail::SystemIconArt& art : detail::systemIconArt())
            if (art.size == drawn)
                list.add(gfx::decodeImage(art.bytes));
        return list;
    }

} // namespace

const ui::ImageList& systemSmallIcons()
{
    static const ui::ImageList list = makeList();
    return list;
}

int systemIconIndex(std::u16string_view path, std::uint32_t attributes)
{
    if (attributes & kernel::attributeDirectory)
        return systemIcon::folder;
    // With no backslash, npos + 1 wraps to 0 and the whole path is the name. Cutting the folders
    // off first keeps the dot in \a.txt\readme from counting as an extension.
    const std::u16string_view name = path.substr(path.find_last_of(u'\\') + 1);
    const std::size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos)
        return systemIcon::file;
    // Only the last dot counts: a.tar.gz is looked up as gz, which is not in the table, so it gets
    // the generic icon.
    const std::u16string_view extension = name.substr(dot + 1);
    for (const ExtensionIcon& known : extensionIcons)
        if (kernel::detail::equalsIgnoringCase(extension, known.extension))
            return known.icon;
    return systemIcon::file;
}

} // namespace kv::shell
