/*
 * Gives a device path one spelling by resolving it to the host and rebuilding it from the storage
 * card folder or, failing that, the root.
 */
#include "platform/kernel/CanonicalPath.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

namespace kv::kernel {

std::optional<std::u16string> canonicalDevicePath(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    const auto roots = deviceRoots();
    if (!host || !roots)
        return std::nullopt;
    std::u16string canonical;
    std::filesystem::path relative;
    const auto underCard
        = roots->storageCard.empty() ? std::filesystem::path() : host->lexically_relative(roots->storageCard);
    // A leading ".." means the file lies outside the card.
    if (!underCard.empty() && *underCard.begin() != "..") {
        canonical = u"\\Storage Card";
        relative = underCard;
    } else {
        relative = host->lexically_relative(roots->root);
    }
    for (const auto& component : relative) {
        // The folder itself comes out as ".", so the root leaves the text empty and becomes a
        // single backslash below.
        if (component == ".")
            continue;
        canonical += u'\\';
        canonical += toUtf16(component.string());
    }
    return canonical.empty() ? u"\\" : canonical;
}

} // namespace kv::kernel
