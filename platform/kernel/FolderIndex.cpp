/*
 * Keeps an in-memory table of case-folded names for each folder looked up while a scope is alive,
 * and updates it from inotify events instead of reading the folder again. The outermost scope
 * opens the inotify descriptor, and its end discards the descriptor and the tables together. A
 * lookup first applies the waiting events, then finds or builds the folder's table and searches
 * it. Whenever a table cannot be had, the answer is unavailable rather than missing, so the caller
 * knows to scan.
 */
#include "platform/kernel/FolderIndex.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kv::kernel {

namespace {

    constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
        | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
    // The kernel sends IN_IGNORED and IN_UNMOUNT without being asked, which is why they appear
    // here but not among the watched events.
    constexpr std::uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
    // Enough for the folders of one list; further folders are scanned as without an index.
    constexpr std::size_t maxIndexedFolders = 64;

    std::u16string folded(std::u16string_view name)
    {
        std::u16string key(name);
        std::transform(key.begin(), key.end(), key.begin(), detail::foldCase);
        return key;
    }

    // The table of one folder. The device and inode numbers tell whether hostPath still names the
    // folder that was read. It is a multimap because a host folder can hold several spellings that
    // fold to one key.
    struct FolderNames {
        dev_t device = 0;
        ino_t inode = 0;
        int watch = -1;
        std::string hostPath;
        std::unordered_multimap<std::u16string, std::string> names; // folded -> as stored

        void add(const std::string& name)
        {
            const auto key = folded(toUtf16(name));
            const auto [first, last] = names.equal_range(key);
            // A file created while the folder is being read can turn up both in the listing and as
            // an event. Storing it twice would leave one entry behind after its deletion.
            if (std::none_of(first, last, [&](const auto& item) { return item.second == name; }))
                names.emplace(key, name);
        }

        void remove(const std::string& name)
        {
            const auto [first, last] = names.equal_range(folded(toUtf16(name)));
            for (auto item = first; item != last; ++item) {
                // Only the exact spelling is erased, so another file whose name folds to the same
                // key can still be found.
                if (item->second == name) {
                    names.erase(item);
                    return;
                }
            }
        }
    };

    // One instance serves the whole process. The public methods take the mutex, which is not
    // recursive; the private ones expect it to be held already and must not lock it.
    class FolderIndexes {
    public:
        static FolderIndexes& instance()
        {
            static FolderIndexes indexes;
            return indexes;
        }

        void enter()
        {
            std::lock_guard lock(mutex_);
            // Non-blocking mode lets applyNotifications() read until the queue is empty without
            // waiting for the next change. If this call fails the descriptor is -1, and lookups
            // answer unavailable for the whole scope.
            if (scopes_++ == 0)
                notifications_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }

        void leave()
        {
            std::lock_guard lock(mutex_);
            if (--scopes_ == 0) {
                // Closing the descriptor also ends its watches in the kernel, so they need no
                // removal one by one.
                if (notifications_ >= 0)
                    ::close(notifications_);
                notifications_ = -1;
                folders_.clear();
            }
        }

        detail::IndexLookup lookUp(
            const std::filesystem::path& folder, const struct stat* folderInfo, std::u16string_view component)
        {
            std::lock_guard lock(mutex_);
            if (scopes_ == 0 || notifications_ < 0)
                return {};
            // Has to come before the search, or a name created or deleted since the last lookup
            // would get an outdated answer. It may also drop folders, so no pointer to a table may
            // be held across it.
            applyNotifications();
            struct stat info { };
            if (folderInfo != nullptr)
                info = *folderInfo;
            else if (::lstat(folder.c_str(), &info) != 0)
                return {};
            // The information comes from lstat, so a link to a folder is turned away here as well.
            if (!S_ISDIR(info.st_mode))
                return {};
            FolderNames* names = find(folder.native());
            // A folder path now naming another folder (a parent renamed) is indexed afresh.
            if (names != nullptr && (names->device != info.st_dev || names->inode != info.st_ino)) {
                drop(names->watch);
                names = nullptr;
            }
            if (names == nullptr)
                names = index(folder, info);
            if (names == nullptr)
                return {};
            const auto found = names->names.find(folded(component));
            if (found == names->names.end())
                return { detail::IndexAnswer::missing, {} };
            // Where several stored spellings share the key, whichever one the map yields is
            // returned.
            return { detail::IndexAnswer::found, found->second };
        }

    private:
        FolderNames* find(const std::string& hostPath)
        {
            for (auto& [watch, names] : folders_) {
                if (names.hostPath == hostPath)
                    return &names;
            }
            return nullptr;
        }

        void drop(int watch)
        {
            if (folders_.erase(watch) != 0)
                ::inotify_rm_watch(notifications_, watch);
        }

        // Watched first, then read: a change during the read arrives as a notification after it.
        FolderNames* index(const std::filesystem::path& folder, const struct stat& info)
        {
            if (folders_.size() >= maxIndexedFolders)
                return nullptr;
            const int watch = ::inotify_add_watch(notifications_, folder.c_str(), watchedEvents);
            if (watch < 0)
                return nullptr;
            // inotify returns the existing number when a folder is already watched. That watch
            // belongs to the first path's table, so it must not be removed here.
            if (folders_.contains(watch))
                return nullptr; // the same folder under a second path: leave it to scans
            DIR* directory = ::opendir(folder.c_str());
            if (directory == nullptr) {
                ::inotify_rm_watch(notifications_, watch);
                return nullptr;
            }
            FolderNames names;
            names.device = info.st_dev;
            names.inode = info.st_ino;
            names.watch = watch;
            names.hostPath = folder.native();
            while (const dirent* entry = ::readdir(directory)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    names.add(std::string(name));
            }
            ::closedir(directory);
            // References to elements of an unordered_map survive a rehash, so the pointer returned
            // below stays valid until the entry is erased.
            FolderNames& stored = folders_[watch] = std::move(names);
            // Catches up with changes made during the read. These events can drop the new table as
            // well, if the folder was moved or the queue overflowed, hence the check that it is
            // still there.
            applyNotifications();
            return folders_.contains(watch) ? &stored : nullptr;
        }

        void applyNotifications()
        {
            alignas(inotify_event) std::array<char, 64 * 1024> buffer;
            for (;;) {
                const ssize_t got = ::read(notifications_, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return;
                for (std::size_t offset = 0; offset + sizeof(inotify_event) <= std::size_t(got);) {
                    inotify_event event;
                    std::memcpy(&event, buffer.data() + offset, sizeof event);
                    const char* name = buffer.data() + offset + sizeof event;
                    // The kernel pads names with null bytes, and event.len includes the padding.
                    // For "a.txt" it is 16, so strnlen cuts the name to 5 characters while the
                    // offset moves on by 16 + 16 = 32 bytes.
                    apply(event,
                        event.len != 0 ? std::string(name, ::strnlen(name, event.len)) : std::string());
                    offset += sizeof event + event.len;
                }
            }
        }

        void apply(const inotify_event& event, const std::string& name)
        {
            // Has to be tested before the folder is looked up, because an overflow event carries
            // the watch number -1 and would be passed over as unknown.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // Changes were lost: nothing indexed can be trusted any more.
                for (const auto& [watch, names] : folders_)
                    ::inotify_rm_watch(notifications_, watch);
                folders_.clear();
                return;
            }
            const auto folder = folders_.find(event.wd);
            // Expected after drop(): removing a watch makes the kernel queue an IN_IGNORED for a
            // number that is no longer in the map.
            if (folder == folders_.end())
                return;
            // A rename inside the folder arrives as IN_MOVED_FROM with the old name and
            // IN_MOVED_TO with the new one, so it becomes a removal and an addition.
            if ((event.mask & folderGone) != 0)
                drop(event.wd);
            else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0)
                folder->second.add(name);
            else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
                folder->second.remove(name);
        }

        std::mutex mutex_;
        int scopes_ = 0;
        int notifications_ = -1;
        std::unordered_map<int, FolderNames> folders_; // by watch
    };

} // namespace

FolderIndexScope::FolderIndexScope()
{
    FolderIndexes::instance().enter();
}

FolderIndexScope::~FolderIndexScope()
{
    FolderIndexes::instance().leave();
}

namespace detail {

    IndexLookup lookUpInFolderIndex(
        const std::filesystem::path& folder, const struct stat* folderInfo, std::u16string_view component)
    {
        return FolderIndexes::instance().lookUp(folder, folderInfo, component);
    }

} // namespace detail

} // namespace kv::kernel
