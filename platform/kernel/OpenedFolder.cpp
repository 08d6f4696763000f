/*
 * Opens a folder once per process and serves later work through that descriptor instead of the
 * path. A table keyed by device and inode hands back the living object for a folder, even when it
 * is reached by another path. The first open tries for an exclusive lock, clears leftover
 * temporaries if it gets one, and then asks for a shared lock that lasts until the descriptor
 * closes.
 */
#include "platform/kernel/OpenedFolder.h"

#include "platform/kernel/ExclusiveTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kv::kernel {

namespace {

    // Opens of one folder share one descriptor and one lock while any of them lives.
    class OpenFolders {
    public:
        static OpenFolders& instance()
        {
            static OpenFolders folders;
            return folders;
        }

        std::mutex mutex;
        // Weak pointers let a folder close when its last user goes. The expired entry remains and
        // is filled again at the next open.
        std::map<std::pair<dev_t, ino_t>, std::weak_ptr<OpenedFolder>> byIdentity;
    };

} // namespace

std::shared_ptr<OpenedFolder> OpenedFolder::open(const std::filesystem::path& resolvedFolder)
{
    // O_NOFOLLOW refuses a link only as the last part of the path; links in earlier parts are
    // still followed, hence the need for a resolved path.
    const int fd = ::open(resolvedFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto& folders = OpenFolders::instance();
    // Held through the cleanup as well, so another thread cannot get this folder and start a
    // temporary while leftovers are being removed.
    std::lock_guard lock(folders.mutex);
    auto& slot = folders.byIdentity[{ info.st_dev, info.st_ino }];
    // The new descriptor is a separate open with no lock of its own, so closing it leaves the
    // shared object's lock in place.
    if (auto shared = slot.lock()) {
        ::close(fd);
        return shared;
    }
    std::shared_ptr<OpenedFolder> folder(new OpenedFolder(fd, info.st_dev, resolvedFolder));
    // Alone in the folder: temporaries there belong to runs that died. Otherwise another
    // process may be writing them, and they stay.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        folder->removeAbandonedTemporaries();
    ::flock(fd, LOCK_SH);
    slot = folder;
    return folder;
}

OpenedFolder::OpenedFolder(int fd, dev_t device, std::filesystem::path path)
    : fd_(fd)
    , device_(device)
    , path_(std::move(path))
{
}

OpenedFolder::~OpenedFolder()
{
    ::close(fd_);
}

std::optional<struct stat> OpenedFolder::status(std::string_view name) const
{
    struct stat info { };
    if (::fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info;
}

bool OpenedFolder::sync() const
{
    return ::fsync(fd_) == 0;
}

bool OpenedFolder::syncFileSystem() const
{
    return ::syncfs(fd_) == 0;
}

std::optional<std::uint64_t> OpenedFolder::freeBytes() const
{
    struct statvfs info { };
    if (::fstatvfs(fd_, &info) != 0)
        return std::nullopt;
    return std::uint64_t(info.f_bavail) * info.f_frsize;
}

void OpenedFolder::removeAbandonedTemporaries() const
{
    // A fresh open instead of a duplicate: closedir will close it, and a duplicate would share its
    // reading position with `fd_`.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* directory = ::fdopendir(listing);
    if (directory == nullptr) {
        ::close(listing);
        return;
    }
    bool removed = false;
    while (const dirent* entry = ::readdir(directory)) {
        if (!ExclusiveTempFile::isTemporaryName(std::string_view(entry->d_name)))
            continue;
        // Only a regular file can be ours; anything else of such a name is left alone.
        const auto info = status(entry->d_name);
        // The unlink stands before `removed` in the expression, so it still runs after an earlier
        // success.
        if (info && S_ISREG(info->st_mode))
            removed = ::unlinkat(fd_, entry->d_name, 0) == 0 || removed;
    }
    ::closedir(directory);
    if (removed)
        sync();
}

} // namespace kv::kernel
