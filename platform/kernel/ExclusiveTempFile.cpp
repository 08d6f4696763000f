/*
 * Creates a randomly named file in an already opened folder, lets it be filled there and then
 * renames it to its final name. create() opens the name exclusively and records the new file's
 * device and inode numbers; later steps compare the name with those numbers before they unlink,
 * reopen or rename it. An ownership flag stays set until the name has been moved or given up, and
 * the destructor removes the name while it is set. replaceFileContent() runs the whole sequence,
 * and its order matters because syncing and setting the mode need the descriptor still open.
 */
#include "platform/kernel/ExclusiveTempFile.h"

#include "platform/kernel/DeviceFiles.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace kv::kernel {

namespace {

    constexpr std::string_view temporaryPrefix = ".kvtmp-";
    constexpr std::size_t randomLength = 16;
    constexpr std::string_view nameAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A handful of tries covers the chance of a name already taken by another temporary file.
    constexpr int creationAttempts = 8;

    std::optional<std::string> unpredictableName()
    {
        std::array<unsigned char, randomLength> random {};
        std::size_t got = 0;
        // Continues after a short read or an interrupting signal, so a name is built only once all
        // 16 bytes have arrived.
        while (got < random.size()) {
            const ssize_t n = ::getrandom(random.data() + got, random.size() - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            got += static_cast<std::size_t>(n);
        }
        std::string name(temporaryPrefix);
        // Each byte picks a character by its remainder modulo 36: byte 37 gives index 1, 'b'. With
        // the 7 prefix characters the name is 23 long, the shape isTemporaryName() tests for.
        for (const unsigned char byte : random)
            name += nameAlphabet[byte % nameAlphabet.size()];
        return name;
    }

    bool unsupported(int error)
    {
        return error == ENOTSUP || error == EOPNOTSUPP;
    }

} // namespace

std::unique_ptr<ExclusiveTempFile> ExclusiveTempFile::create(std::shared_ptr<OpenedFolder> folder)
{
    if (!folder)
        return nullptr;
    for (int attempt = 0; attempt < creationAttempts; ++attempt) {
        const auto name = unpredictableName();
        if (!name)
            return nullptr;
        // O_EXCL with O_CREAT never opens an existing item and never follows a link of that name.
        const int fd = ::openat(folder->descriptor(), name->c_str(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        // Only a name collision leads to another try with a fresh name; any other open error ends
        // the call.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        struct stat info { };
        // No object owns the file yet, so this failure path has to unlink and close by hand.
        if (::fstat(fd, &info) != 0) {
            ::unlinkat(folder->descriptor(), name->c_str(), 0);
            ::close(fd);
            return nullptr;
        }
        // From here on the object cleans up: the nullptr return below destroys it, and its
        // destructor removes the name and closes the descriptor.
        std::unique_ptr<ExclusiveTempFile> file(new ExclusiveTempFile(std::move(folder), *name, fd, info));
        // Host file systems without user extended attributes (ramfs, many memory sticks)
        // cannot mark it; the dot name and isTemporaryName keep it out of sight there.
        if (!detail::markHidden(fd) && !unsupported(errno))
            return nullptr;
        return file;
    }
    return nullptr;
}

bool ExclusiveTempFile::isTemporaryName(std::string_view name)
{
    if (name.size() != temporaryPrefix.size() + randomLength || !name.starts_with(temporaryPrefix))
        return false;
    return name.substr(temporaryPrefix.size()).find_first_not_of(nameAlphabet) == std::string_view::npos;
}

bool ExclusiveTempFile::isTemporaryName(std::u16string_view name)
{
    if (name.size() != temporaryPrefix.size() + randomLength)
        return false;
    std::string narrow;
    for (const char16_t unit : name) {
        // Without this test the cast would drop the high byte, so that U+0161 would turn into
        // 0x61, 'a', and a foreign name could pass as one of ours.
        if (unit > 0x7F)
            return false;
        narrow += static_cast<char>(unit);
    }
    return isTemporaryName(std::string_view(narrow));
}

ExclusiveTempFile::ExclusiveTempFile(
    std::shared_ptr<OpenedFolder> folder, std::string name, int fd, const struct stat& info)
    : folder_(std::move(folder))
    , name_(std::move(name))
    , fd_(fd)
    , device_(info.st_dev)
    , inode_(info.st_ino)
{
}

ExclusiveTempFile::~ExclusiveTempFile()
{
    // The name goes first: a descriptor that is still open keeps the inode in use, so its number
    // cannot belong to another file during the comparison.
    if (owned_)
        removeName();
    closeDescriptor();
}

void ExclusiveTempFile::removeName()
{
    // Only our own file: the name may have been taken over since (by a sweep and another run).
    const auto info = folder_->status(name_);
    if (info && info->st_dev == device_ && info->st_ino == inode_)
        ::unlinkat(folder_->descriptor(), name_.c_str(), 0);
    owned_ = false;
}

bool ExclusiveTempFile::sync() const
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool ExclusiveTempFile::setMode(mode_t mode) const
{
    // The mask drops the file type bits, so a whole st_mode can be passed in: 0100644 becomes
    // 0644.
    return fd_ >= 0 && ::fchmod(fd_, mode & 07777) == 0;
}

bool ExclusiveTempFile::unhide() const
{
    int fd = fd_;
    if (fd < 0) {
        // Closed already (a batch keeps no descriptor per pending file): our own file only.
        fd = ::openat(folder_->descriptor(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info { };
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
    }
    // Having no mark to clear counts as success, as does a file system that cannot store one.
    // errno is looked at only after clearStoredAttributes() has returned false, so no other call
    // may come between them.
    const bool cleared = detail::clearStoredAttributes(fd) || unsupported(errno) || errno == ENODATA;
    // Closes only a descriptor reopened here; the object's own stays open for its later steps.
    if (fd != fd_)
        ::close(fd);
    return cleared;
}

bool ExclusiveTempFile::closeDescriptor()
{
    if (fd_ < 0)
        return true;
    const bool closed = ::close(fd_) == 0;
    // Forgotten even when close() reports an error, since Linux has released the number by then
    // and a second close could hit an unrelated file.
    fd_ = -1;
    return closed;
}

ExclusiveTempFile::MoveResult ExclusiveTempFile::moveTo(std::string_view finalName, Replace replace)
{
    // Whatever replaced our file under its name meanwhile is not moved anywhere.
    const auto current = folder_->status(name_);
    if (!owned_ || !current || current->st_dev != device_ || current->st_ino != inode_)
        return MoveResult::failed;
    const int folder = folder_->descriptor();
    const std::string target(finalName);
    int moved = -1;
    if (replace == Replace::allowed) {
        moved = ::renameat(folder, name_.c_str(), folder, target.c_str());
    } else {
        moved = ::renameat2(folder, name_.c_str(), folder, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without that flag: a hard link cannot replace anything either.
            moved = ::linkat(folder, name_.c_str(), folder, target.c_str(), 0);
            if (moved == 0)
                ::unlinkat(folder, name_.c_str(), 0);
        }
    }
    // Ownership ends only on success. After targetExists or failed the object still owns the
    // temporary name, and the destructor removes it.
    if (moved == 0) {
        owned_ = false;
        return MoveResult::moved;
    }
    return errno == EEXIST ? MoveResult::targetExists : MoveResult::failed;
}

bool replaceFileContent(const std::shared_ptr<OpenedFolder>& folder, std::string_view name,
    std::span<const std::uint8_t> bytes, mode_t newFileMode)
{
    if (!folder)
        return false;
    mode_t mode = newFileMode;
    if (const auto existing = folder->status(name)) {
        const auto attributes = detail::hostAttributes(folder->path() / std::string(name));
        if (!S_ISREG(existing->st_mode) || !attributes || (*attributes & attributeReadOnly) != 0)
            return false;
        // Carries the file type bits too; setMode() masks them off.
        mode = existing->st_mode;
    }
    auto file = ExclusiveTempFile::create(folder);
    if (!file)
        return false;
    std::size_t done = 0;
    // write() may take only part of the data, so the loop resumes at the first unwritten byte. A
    // result of 0 counts as failure, which keeps the loop from spinning without progress.
    while (done < bytes.size()) {
        const ssize_t n = ::write(file->descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    // Each step runs only if the one before it succeeded, so an error in writing back or closing
    // stops the rename and the old content stays. The folder sync comes after the rename, so a
    // false result from that last step means the new content is already in place.
    return file->sync() && file->setMode(mode) && file->unhide() && file->closeDescriptor()
        && file->moveTo(name, ExclusiveTempFile::Replace::allowed) == ExclusiveTempFile::MoveResult::moved
        && folder->sync();
}

} // namespace kv::kernel
