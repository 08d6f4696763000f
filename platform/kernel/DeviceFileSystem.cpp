/*
 * Queries and changes files by device path: the calls that take a path turn it into a host path
 * with resolveDevicePath, then work on the host. Host metadata and one extended attribute are
 * merged into the handheld's attribute bits. Device items are looked at through hostStat, which
 * reports symbolic links as missing. findFiles applies the same merge to each folder entry,
 * filters by name pattern and adds the storage card to the root listing.
 */
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kv::kernel {

namespace {

    // Hidden and read-only live in one extended attribute, four bytes little-endian, so they
    // survive renames and are seen by every process of the device.
    constexpr const char* attributeName = "user.kv.attributes";
    constexpr std::uint32_t storedAttributeMask = attributeReadOnly | attributeHidden;

    std::array<unsigned char, 4> encodeAttributes(std::uint32_t attributes)
    {
        // Bits the host already tells, such as folder, are dropped: 0x13 is stored as the bytes 01
        // 00 00 00.
        const std::uint32_t stored = attributes & storedAttributeMask;
        return { static_cast<unsigned char>(stored), static_cast<unsigned char>(stored >> 8),
            static_cast<unsigned char>(stored >> 16), static_cast<unsigned char>(stored >> 24) };
    }

    std::uint32_t storedAttributes(const std::filesystem::path& hostPath)
    {
        std::array<unsigned char, 4> bytes {};
        // A missing attribute, a file system without them and a value of any other length all read
        // as no flags. A longer value makes getxattr fail, as it does not fit the buffer.
        if (::getxattr(hostPath.c_str(), attributeName, bytes.data(), bytes.size()) != 4)
            return 0;
        const std::uint32_t value
            = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
        return value & storedAttributeMask;
    }

    std::uint32_t combinedAttributes(const struct stat& info, std::uint32_t stored)
    {
        // A folder's permission bits are ignored, so a folder without write permission is not
        // reported read-only unless the stored flag says so.
        if (S_ISDIR(info.st_mode))
            return attributeDirectory | stored;
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            stored |= attributeReadOnly;
        // The normal bit stands for the absence of other flags and is not combined with them.
        return stored == 0 ? std::uint32_t(attributeNormal) : stored;
    }

    std::optional<struct stat> hostStat(const std::filesystem::path& hostPath)
    {
        struct stat info { };
        // lstat looks at the link itself, so a link counts as missing here just as
        // resolveDevicePath refuses one.
        if (::lstat(hostPath.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
            return std::nullopt;
        return info;
    }

    // Splits `\Folder\prefix*` into the folder and the last component.
    std::pair<std::u16string_view, std::u16string_view> splitPattern(std::u16string_view pattern)
    {
        // The backslash stays with the folder so that it is still an absolute path: `\a*` gives
        // `\` and `a*`, not an empty folder.
        const std::size_t slash = pattern.rfind(u'\\');
        if (slash == std::u16string_view::npos)
            return { {}, pattern };
        return { pattern.substr(0, slash + 1), pattern.substr(slash + 1) };
    }

    // `*` matches any run of characters, `?` exactly one, letters in either case.
    bool matchesWildcards(std::u16string_view name, std::u16string_view pattern)
    {
        // Greedy match with one point of return. On a mismatch the last `*` takes one more
        // character and matching resumes behind it; earlier stars need no second try. For `abcb`
        // against `*b`, the star first takes nothing, then `a`; the `b` matches but `c` is left
        // over, so the star grows to `abc` and the last `b` fits.
        std::size_t n = 0, p = 0;
        std::size_t starPattern = std::u16string_view::npos, starName = 0;
        while (n < name.size()) {
            if (p < pattern.size() && pattern[p] == u'*') {
                starPattern = p++;
                starName = n;
            } else if (p < pattern.size()
                && (pattern[p] == u'?' || detail::foldCase(pattern[p]) == detail::foldCase(name[n]))) {
                ++p;
                ++n;
            } else if (starPattern != std::u16string_view::npos) {
                p = starPattern + 1;
                n = ++starName;
            } else {
                return false;
            }
        }
        // The name is used up; stars that remain match nothing, so `ab` fits `ab**`, while any
        // other leftover fails.
        while (p < pattern.size() && pattern[p] == u'*')
            ++p;
        return p == pattern.size();
    }

    // The card shows in the root as a folder marked temporary, as the handheld shows a mounted
    // card. A real folder of that name in the root is never listed: no path reaches it.
    void addStorageCard(std::vector<FindEntry>& rootItems, std::u16string_view pattern)
    {
        constexpr std::u16string_view cardName = u"Storage Card";
        // This comes before the card checks, so such a folder stays out of the list even when no
        // card is configured.
        std::erase_if(rootItems,
            [cardName](const FindEntry& item) { return detail::equalsIgnoringCase(item.name, cardName); });
        const auto roots = deviceRoots();
        if (!roots || roots->storageCard.empty() || !detail::matchesNamePattern(cardName, pattern))
            return;
        struct stat info { };
        // stat follows links, unlike hostStat, so the configured card folder may itself be a
        // symbolic link on the host.
        if (::stat(roots->storageCard.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        rootItems.push_back({ std::u16string(cardName), attributeDirectory | attributeTemporary, 0 });
    }

} // namespace

namespace detail {

    std::optional<std::uint32_t> hostAttributes(const std::filesystem::path& hostPath)
    {
        const auto info = hostStat(hostPath);
        if (!info)
            return std::nullopt;
        return combinedAttributes(*info, storedAttributes(hostPath));
    }

    bool markHidden(int fd)
    {
        const auto bytes = encodeAttributes(attributeHidden);
        return ::fsetxattr(fd, attributeName, bytes.data(), bytes.size(), 0) == 0;
    }

    bool clearStoredAttributes(int fd)
    {
        return ::fremovexattr(fd, attributeName) == 0;
    }

} // namespace detail

std::optional<std::uint32_t> fileAttributes(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return std::nullopt;
    return detail::hostAttributes(*host);
}

bool setFileAttributes(std::u16string_view devicePath, std::uint32_t attributes)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return false;
    const auto info = hostStat(*host);
    if (!info)
        return false;
    // A host file made read-only by its mode becomes writable when the device clears the mark.
    if ((attributes & attributeReadOnly) == 0 && S_ISREG(info->st_mode)
        && (info->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        && ::chmod(host->c_str(), info->st_mode | S_IWUSR) != 0)
        return false;
    // The value replaces the old one as a whole: a flag absent from `attributes` is cleared, and 0
    // stores four zero bytes.
    const auto bytes = encodeAttributes(attributes);
    return ::setxattr(host->c_str(), attributeName, bytes.data(), bytes.size(), 0) == 0;
}

FileIdentity FileIdentity::of(const struct stat& info)
{
    // Times become nanoseconds in one integer. The change time is included because it moves on a
    // chmod or an attribute change too, and even when the modification time is set back
    // afterwards.
    return { info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size),
        info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
        info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec, info.st_mode };
}

std::optional<FileIdentity> fileIdentity(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return std::nullopt;
    const auto info = hostStat(*host);
    if (!info || !S_ISREG(info->st_mode))
        return std::nullopt;
    return FileIdentity::of(*info);
}

bool fileExists(std::u16string_view devicePath)
{
    return fileAttributes(devicePath).has_value();
}

bool isDirectory(std::u16string_view devicePath)
{
    const auto attributes = fileAttributes(devicePath);
    return attributes && (*attributes & attributeDirectory) != 0;
}

std::optional<std::uint64_t> fileSize(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return std::nullopt;
    const auto info = hostStat(*host);
    if (!info)
        return std::nullopt;
    // Folders report 0 rather than the host's own directory size.
    return S_ISREG(info->st_mode) ? std::uint64_t(info->st_size) : 0;
}

bool deleteFile(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return false;
    // The check has to be made here: unlink depends on the permissions of the containing folder,
    // so the host would delete a read-only file without complaint.
    const auto attributes = detail::hostAttributes(*host);
    if (!attributes || (*attributes & (attributeDirectory | attributeReadOnly)) != 0)
        return false;
    return ::unlink(host->c_str()) == 0;
}

bool createDirectory(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    // Fails when the parent is missing, since mkdir makes one level, and when the name exists.
    // With case-insensitive matching, `\TEMP` resolves to an existing `\Temp` and is refused too.
    return host && ::mkdir(host->c_str(), 0777) == 0;
}

bool removeDirectory(std::u16string_view devicePath)
{
    const auto host = resolveDevicePath(devicePath);
    return host && ::rmdir(host->c_str()) == 0;
}

bool moveFile(std::u16string_view from, std::u16string_view to)
{
    const auto hostFrom = resolveDevicePath(from);
    // An existing target resolves to its stored spelling, so it is replaced instead of gaining a
    // neighbour that differs in case.
    const auto hostTo = resolveDevicePath(to);
    if (!hostFrom || !hostTo || !hostStat(*hostFrom))
        return false;
    return std::rename(hostFrom->c_str(), hostTo->c_str()) == 0;
}

// `setup.*` is tried first as `setup`, then in full, so it takes both `setup` and `setup.exe`.
bool detail::matchesNamePattern(std::u16string_view name, std::u16string_view pattern)
{
    // As on the handheld, a final `.*` also takes names without an extension: `*.*` is everything.
    if (pattern.ends_with(u".*") && matchesWildcards(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    return matchesWildcards(name, pattern);
}

std::vector<FindEntry> findFiles(std::u16string_view pattern)
{
    const auto [folder, last] = splitPattern(pattern);
    // A pattern without a backslash, or one that ends in a backslash, finds nothing.
    if (folder.empty() || last.empty())
        return {};
    const auto host = resolveDevicePath(folder);
    if (!host)
        return {};
    DIR* directory = ::opendir(host->c_str());
    if (directory == nullptr)
        return {};
    std::vector<FindEntry> found;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::u16string deviceName = toUtf16(name);
        if (!detail::matchesNamePattern(deviceName, last))
            continue;
        const std::filesystem::path itemPath = *host / name;
        const auto info = hostStat(itemPath);
        if (!info)
            continue; // vanished meanwhile, or a symbolic link the device cannot see
        FindEntry item;
        item.name = std::move(deviceName);
        item.attributes = combinedAttributes(*info, storedAttributes(itemPath));
        item.size = S_ISREG(info->st_mode) ? std::uint64_t(info->st_size) : 0;
        item.lastWrite = fileTimeOf(info->st_mtim);
        found.push_back(std::move(item));
    }
    ::closedir(directory);
    // A folder part made of nothing but backslashes is the root, the one place where the card
    // appears.
    if (folder.find_first_not_of(u'\\') == std::u16string_view::npos)
        addStorageCard(found, last);
    // Sorting follows the card's insertion so that it takes its place among the rest. Names
    // compare by code unit, which puts `Zoo` before `apple`.
    std::sort(
        found.begin(), found.end(), [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    return found;
}

} // namespace kv::kernel
