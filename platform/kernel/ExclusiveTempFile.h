#pragma once

// A temporary file for write-then-rename outputs: created exclusively (never opening or
// replacing an existing item, never following a link) under an unpredictable name inside an
// OpenedFolder, readable by its owner only, hidden on the device while it lives. The name
// starts with a dot, so host listings do not show it either. Removed again unless moved into
// place; a killed run's leftovers are removed by the next OpenedFolder of that folder.

#include "platform/kernel/OpenedFolder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kv::kernel {

class ExclusiveTempFile {
public:
    enum class Replace { never, allowed };
    enum class MoveResult { moved, targetExists, failed };

    // nullptr when the folder does not take a new file (read-only, full, not permitted).
    static std::unique_ptr<ExclusiveTempFile> create(std::shared_ptr<OpenedFolder> folder);
    // Whether `name` is one this class makes, so that folder scans can pass over it.
    static bool isTemporaryName(std::string_view name);
    static bool isTemporaryName(std::u16string_view name);

    ~ExclusiveTempFile();
    ExclusiveTempFile(const ExclusiveTempFile&) = delete;
    ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;

    // Open for reading and writing until closeDescriptor(); -1 after.
    int descriptor() const { return fd_; }
    const std::string& name() const { return name_; }
    const OpenedFolder& folder() const { return *folder_; }

    bool sync() const;
    // Gives the file the permission bits it will have under its final name.
    bool setMode(mode_t mode) const;
    // Ends the device's hidden mark, just before the move, so the final name is never hidden.
    // Works after closeDescriptor() too.
    bool unhide() const;
    bool closeDescriptor();

    // Renames the file to `finalName` in the same folder. With Replace::never an existing item
    // of that name stays untouched (targetExists). After `moved` this object no longer owns a
    // name; the caller syncs the folder when the new name must survive a power loss.
    MoveResult moveTo(std::string_view finalName, Replace replace);

private:
    ExclusiveTempFile(
        std::shared_ptr<OpenedFolder> folder, std::string name, int fd, const struct stat& info);
    void removeName();

    std::shared_ptr<OpenedFolder> folder_;
    std::string name_;
    int fd_;
    dev_t device_;
    ino_t inode_;
    bool owned_ = true;
};

// Replaces the whole content of the file `name` in `folder` in one step (write, sync, rename,
// sync the folder), so a crash leaves the old or the new content. False, with nothing changed,
// when the item there is not a regular file or is read-only (by the device's mark or the host's
// mode). A new file gets `newFileMode`; an existing one keeps its permission bits.
bool replaceFileContent(const std::shared_ptr<OpenedFolder>& folder, std::string_view name,
    std::span<const std::uint8_t> bytes, mode_t newFileMode);

} // namespace kv::kernel
