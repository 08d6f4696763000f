/*
 * Writes through a stream on a duplicate of the temporary file's descriptor, then moves the
 * finished file to its final name. The calls go in order: check that it is open, write, finish,
 * place, and withdraw if the output is unwanted. Finishing drops the stream, which is how placing
 * knows that writing has ended, and a dropped file object makes the later steps fail. The device
 * and inode noted at the start identify the file once it is reached by name again.
 */
#include "app/crypto/TemporaryOutput.h"

#include "platform/ipc/UniqueFd.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

    bool readFully(int fd, std::uint8_t* data, std::size_t size, std::size_t& got)
    {
        got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, data + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool sameBytes(int a, int b)
    {
        constexpr std::size_t chunk = 64 * 1024;
        std::vector<std::uint8_t> left(chunk);
        std::vector<std::uint8_t> right(chunk);
        for (;;) {
            std::size_t gotLeft = 0;
            std::size_t gotRight = 0;
            // Both sides fill whole chunks, so the counts can be compared: files of 65536 and
            // 65537 bytes may match in the first round, then give 0 and 1 and differ.
            if (!readFully(a, left.data(), chunk, gotLeft) || !readFully(b, right.data(), chunk, gotRight)
                || gotLeft != gotRight
                || !std::equal(left.begin(), left.begin() + long(gotLeft), right.begin()))
                return false;
            if (gotLeft < chunk)
                return true;
        }
    }

} // namespace

TemporaryOutput::TemporaryOutput(std::u16string_view finalPath)
{
    const auto host = kernel::resolveDevicePath(finalPath);
    if (!host || !host->has_parent_path() || !host->has_filename())
        return;
    finalName_ = host->filename();
    folder_ = kernel::OpenedFolder::open(host->parent_path());
    file_ = kernel::ExclusiveTempFile::create(folder_);
    if (!file_)
        return;
    struct stat info { };
    if (::fstat(file_->descriptor(), &info) != 0) {
        file_.reset();
        return;
    }
    device_ = info.st_dev;
    inode_ = info.st_ino;
    stream_ = kernel::Stream::adoptDescriptor(::dup(file_->descriptor()), false, true);
    if (stream_)
        stream_->setWriteBehind(true);
    else
        file_.reset();
}

TemporaryOutput::~TemporaryOutput()
{
    if (stream_)
        stream_->close();
}

bool TemporaryOutput::finish(mode_t mode, bool durable)
{
    if (!stream_ || !file_)
        return false;
    // The flush comes before the sync so that buffered bytes are included, and the close counts
    // too because it can still report a failed write.
    const bool written = stream_->flush() && (!durable || stream_->sync()) && stream_->close();
    stream_.reset();
    mode_ = mode;
    if (!written || !file_->closeDescriptor()) {
        file_.reset();
        return false;
    }
    return true;
}

TemporaryOutput::Placement TemporaryOutput::place()
{
    // A stream that is still present means the output was not finished, so it is dropped instead
    // of placed.
    if (!file_ || stream_ || !file_->unhide()) {
        file_.reset();
        return Placement::failed;
    }
    switch (file_->moveTo(finalName_, kernel::ExclusiveTempFile::Replace::never)) {
    case kernel::ExclusiveTempFile::MoveResult::moved:
        placed_ = true;
        file_.reset();
        giveFinalMode();
        return Placement::placed;
    case kernel::ExclusiveTempFile::MoveResult::targetExists: {
        // Compared before the file object is dropped, because the comparison opens the temporary
        // file by its name.
        const bool same = finalNameHoldsSameBytes();
        file_.reset();
        return same ? Placement::alreadyThere : Placement::targetExists;
    }
    case kernel::ExclusiveTempFile::MoveResult::failed:
        break;
    }
    file_.reset();
    return Placement::failed;
}

bool TemporaryOutput::finalNameHoldsSameBytes() const
{
    const int folder = folder_->descriptor();
    const ipc::UniqueFd ours(::openat(folder, file_->name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The final name may hold anything: O_NONBLOCK keeps the open from waiting on a FIFO,
    // O_NOFOLLOW refuses a symbolic link, and the check below admits regular files only.
    const ipc::UniqueFd theirs(
        ::openat(folder, finalName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (ours.get() < 0 || theirs.get() < 0 || ::fstat(theirs.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return sameBytes(ours.get(), theirs.get());
}

void TemporaryOutput::giveFinalMode() const
{
    // Only now: under its temporary name the file stays readable by its owner alone. A failure
    // leaves it so, which loses nothing.
    const ipc::UniqueFd placed(
        ::openat(folder_->descriptor(), finalName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    // The file was reopened by name, so device and inode must match, or the mode could go to
    // another file that took the name meanwhile. The mask drops the file type: 0100644 becomes
    // 0644.
    if (placed.get() >= 0 && ::fstat(placed.get(), &info) == 0 && info.st_dev == device_
        && info.st_ino == inode_)
        ::fchmod(placed.get(), mode_ & 07777);
}

void TemporaryOutput::withdraw()
{
    if (!placed_)
        return;
    placed_ = false;
    // Only while the name still holds our file.
    const auto info = folder_->status(finalName_);
    if (info && info->st_dev == device_ && info->st_ino == inode_)
        ::unlinkat(folder_->descriptor(), finalName_.c_str(), 0);
}

} // namespace kv
