#pragma once

// Case-insensitive name lookups for batches that create many names in one folder. Without an
// index every name that is not found in its exact spelling costs a read of the whole folder,
// so a batch over a folder of n files costs O(n²). While a FolderIndexScope is alive, each
// folder looked up keeps an index of its folded names, kept current by the kernel's change
// notifications (ours and every other process's alike), so a miss costs a few system calls.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace kv::kernel {

// Nestable; the indexes are dropped when the outermost scope ends.
class FolderIndexScope {
public:
    FolderIndexScope();
    ~FolderIndexScope();
    FolderIndexScope(const FolderIndexScope&) = delete;
    FolderIndexScope& operator=(const FolderIndexScope&) = delete;
};

namespace detail {
    enum class IndexAnswer { unavailable, missing, found };
    struct IndexLookup {
        IndexAnswer answer = IndexAnswer::unavailable;
        std::string hostName; // the stored spelling when found
    };
    // unavailable: no scope is active or the folder cannot be indexed; the caller scans.
    // folderInfo: the folder's lstat when the caller has just made it, else null.
    IndexLookup lookUpInFolderIndex(
        const std::filesystem::path& folder, const struct stat* folderInfo, std::u16string_view component);
} // namespace detail

} // namespace kv::kernel
