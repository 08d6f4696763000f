/*
 * Turns device paths into host paths. resolveDevicePath checks the text, picks the root or card
 * folder from deviceRoots, then walks the components, asking matchInFolder for the stored spelling
 * of each while the parent is an existing folder. The case folding in `detail` decides which names
 * are equal. The roots come from a call or the environment, and a mutex guards the ones set by
 * call.
 */
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FolderIndex.h"
#include "platform/kernel/TextConversion.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace kv::kernel {

namespace {

    std::mutex rootsMutex;
    std::optional<DeviceRoots> rootsSetByCall;

    constexpr std::u16string_view storageCardName = u"Storage Card";

    // Characters the handheld never accepts in a name; refusing them also keeps wildcards
    // and host separators out of host paths.
    bool isForbiddenUnit(char16_t unit)
    {
        return unit < 0x20 || unit == u'/' || unit == u':' || unit == u'*' || unit == u'?' || unit == u'"'
            || unit == u'<' || unit == u'>' || unit == u'|';
    }

    // Repeated and trailing backslashes yield no empty components: `\a\\b\` gives `a` and `b`. The
    // views point into `path`, which must outlive them.
    std::vector<std::u16string_view> splitComponents(std::u16string_view path)
    {
        std::vector<std::u16string_view> components;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find(u'\\', start), path.size());
            if (end > start)
                components.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return components;
    }

    // The host entry of `folder` whose name matches `component` case-insensitively, exact
    // spelling first so the common case costs one lstat; then the folder's index while a batch
    // keeps one, and a scan of the folder only without it.
    struct FolderMatch {
        std::string name;
        struct stat info;
    };

    std::optional<FolderMatch> matchInFolder(const std::filesystem::path& folder,
        const struct stat* folderInfo, std::u16string_view component, bool exactNames)
    {
        FolderMatch match { toUtf8(component), {} };
        // With names that differ only in case in one folder, this lets the exact spelling win over
        // its neighbours.
        if (::lstat((folder / match.name).c_str(), &match.info) == 0)
            return match;
        if (exactNames)
            return std::nullopt;
        // An answer of missing is final and saves the scan. A found name is still checked with
        // lstat; if that fails, or the index gives another answer, the folder is scanned.
        const auto indexed = detail::lookUpInFolderIndex(folder, folderInfo, component);
        if (indexed.answer == detail::IndexAnswer::missing)
            return std::nullopt;
        if (indexed.answer == detail::IndexAnswer::found
            && ::lstat((folder / indexed.hostName).c_str(), &match.info) == 0) {
            match.name = indexed.hostName;
            return match;
        }
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr)
            return std::nullopt;
        std::optional<FolderMatch> found;
        while (const dirent* entry = ::readdir(directory)) {
            // Case folding keeps the UTF-8 length of every letter it folds, so names of another
            // length cannot match and need no conversion: a scan of a big folder stays cheap.
            if (std::strlen(entry->d_name) != match.name.size())
                continue;
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Among several spellings the first in directory order wins. An entry that vanishes
            // before lstat is passed over and the search goes on.
            if (detail::equalsIgnoringCase(toUtf16(name), component)
                && ::lstat((folder / name).c_str(), &match.info) == 0) {
                match.name = name;
                found = match;
                break;
            }
        }
        ::closedir(directory);
        return found;
    }

} // namespace

namespace detail {

    char16_t foldCase(char16_t unit)
    {
        if (unit >= u'A' && unit <= u'Z')
            return static_cast<char16_t>(unit + 0x20);
        // 0xD7 is the multiplication sign, and adding 0x20 would turn it into the division sign.
        if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
            return static_cast<char16_t>(unit + 0x20);
        // 0x3A2 is an unassigned gap in the Greek capitals.
        if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2)
            return static_cast<char16_t>(unit + 0x20);
        if (unit >= 0x410 && unit <= 0x42F)
            return static_cast<char16_t>(unit + 0x20);
        // These Cyrillic capitals lie 0x50 before their small letters: 0x401 becomes 0x451,
        // whereas 0x410 above becomes 0x430.
        if (unit >= 0x400 && unit <= 0x40F)
            return static_cast<char16_t>(unit + 0x50);
        return unit;
    }

    bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix)
    {
        if (prefix.size() > text.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (foldCase(text[i]) != foldCase(prefix[i]))
                return false;
        }
        return true;
    }

    bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
    {
        return a.size() == b.size() && startsWithIgnoringCase(a, b);
    }

} // namespace detail

void setDeviceRoots(DeviceRoots roots)
{
    std::lock_guard lock(rootsMutex);
    rootsSetByCall = std::move(roots);
}

std::optional<DeviceRoots> deviceRoots()
{
    {
        std::lock_guard lock(rootsMutex);
        // The copy is made while the lock is held. Roots set with an empty root path do not count,
        // and both folders then come from the environment.
        if (rootsSetByCall && !rootsSetByCall->root.empty())
            return rootsSetByCall;
    }
    const char* root = std::getenv(deviceRootVariable);
    if (root == nullptr || *root == '\0')
        return std::nullopt;
    DeviceRoots roots { root, {} };
    if (const char* card = std::getenv(storageCardVariable))
        roots.storageCard = card;
    return roots;
}

std::optional<std::filesystem::path> resolveDevicePath(std::u16string_view devicePath)
{
    // The limit includes the terminator, so 259 units is the longest path that passes.
    if (devicePath.empty() || devicePath.front() != u'\\' || devicePath.size() + 1 > maxPathUnits)
        return std::nullopt;
    for (const char16_t unit : devicePath) {
        if (isForbiddenUnit(unit))
            return std::nullopt;
    }
    const auto roots = deviceRoots();
    if (!roots)
        return std::nullopt;

    auto components = splitComponents(devicePath);
    for (const auto component : components) {
        if (component == u"." || component == u"..")
            return std::nullopt;
    }

    // A path of backslashes alone has no components and resolves to the root folder itself.
    std::filesystem::path host = roots->root;
    std::size_t first = 0;
    // The card name has meaning only as the first component: `\STORAGE CARD\x` becomes `x` in the
    // card folder, while `\a\Storage Card` is an ordinary name.
    if (!components.empty() && detail::equalsIgnoringCase(components.front(), storageCardName)) {
        if (roots->storageCard.empty())
            return std::nullopt;
        host = roots->storageCard;
        first = 1;
    }

    // With `Program Files` stored, `\program files\New\x` resolves to `Program Files/New/x` under
    // the root: the first component takes the stored spelling, `New` is not found, and `x` is
    // appended without a lookup.
    bool parentExists = true;
    std::optional<struct stat> parentInfo; // unknown for the roots
    for (std::size_t i = first; i < components.size(); ++i) {
        std::optional<FolderMatch> match;
        if (parentExists)
            match
                = matchInFolder(host, parentInfo ? &*parentInfo : nullptr, components[i], roots->exactNames);
        if (!match) {
            // Missing from here on: keep the caller's spelling so the item can be created.
            parentExists = false;
            host /= toUtf8(components[i]);
            continue;
        }
        // Links are refused at every level, the last one included, since following one could lead
        // outside the device's folders.
        if (S_ISLNK(match->info.st_mode))
            return std::nullopt;
        host /= match->name;
        // Below a regular file nothing is looked up; the rest is appended as given, and it is left
        // to the host call to fail on it.
        parentExists = S_ISDIR(match->info.st_mode);
        parentInfo = match->info;
    }
    return host;
}

} // namespace kv::kernel
