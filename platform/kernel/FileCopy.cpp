/*
 * Copies one regular file by writing its bytes to a temporary file in the target's folder and
 * moving that into place. copyFile() translates device paths and applies the device's attribute
 * rules, then hands over to copyHostFile(), which works on host paths and does the copying. Every
 * early return after the temporary file exists leaves its removal to that object's destructor.
 */
#include "platform/kernel/FileCopy.h"

#include "platform/ipc/Protocol.h"
#include "platform/ipc/UniqueFd.h"
#include "platform/kernel/DescriptorCopy.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::kernel {

namespace {

    using kv::ipc::errorAccessDenied;
    using kv::ipc::errorFileExists;
    using kv::ipc::errorFileNotFound;
    using kv::ipc::errorSuccess;

} // namespace

std::uint32_t copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists)
{
    const auto source = resolveDevicePath(from);
    const auto target = resolveDevicePath(to);
    if (!source || !target)
        return errorFileNotFound;
    // With failIfExists an existing target is reported as existing even when it is a folder or
    // read-only. The answer can be out of date by the time of the move, so the flag is passed on
    // and moveTo() enforces it again.
    if (const auto existing = fileAttributes(to)) {
        if (failIfExists)
            return errorFileExists;
        if (*existing & (attributeDirectory | attributeReadOnly))
            return errorAccessDenied;
    }
    return copyHostFile(*source, *target, failIfExists);
}

std::uint32_t copyHostFile(
    const std::filesystem::path& source, const std::filesystem::path& resolvedTarget, bool failIfExists)
{
    if (!resolvedTarget.has_parent_path() || resolvedTarget.filename().empty())
        return errorFileNotFound;
    const kv::ipc::UniqueFd input(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat sourceInfo { };
    // The type is checked on the open descriptor, so the file examined is the very one that is
    // read. Opening a folder read-only succeeds, and S_ISREG turns it away here.
    if (!input || ::fstat(input.get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode))
        return errorFileNotFound;
    auto folder = OpenedFolder::open(resolvedTarget.parent_path());
    if (!folder)
        return errorFileNotFound;
    auto temporary = ExclusiveTempFile::create(folder);
    if (!temporary)
        return errorAccessDenied;
    const struct timespec times[2] = { sourceInfo.st_atim, sourceInfo.st_mtim };
    bool readFailed = false;
    // The times are set after the copy because writing would move the last-write time forward
    // again. Owner read and write are added to the source's bits, so a 0444 source yields a 0644
    // copy.
    if (!copyDescriptor(input.get(), temporary->descriptor(), readFailed)
        || !temporary->setMode((sourceInfo.st_mode & 07777) | S_IRUSR | S_IWUSR)
        || ::futimens(temporary->descriptor(), times) != 0 || !temporary->sync() || !temporary->unhide())
        return errorAccessDenied;
    switch (temporary->moveTo(resolvedTarget.filename().string(),
        failIfExists ? ExclusiveTempFile::Replace::never : ExclusiveTempFile::Replace::allowed)) {
    case ExclusiveTempFile::MoveResult::moved:
        folder->sync();
        return errorSuccess;
    case ExclusiveTempFile::MoveResult::targetExists:
        return errorFileExists;
    case ExclusiveTempFile::MoveResult::failed:
        break;
    }
    return errorAccessDenied;
}

} // namespace kv::kernel
