/*
 * Carries out one file copy as a chain of steps, each of which returns a failure at once if it
 * goes wrong. Both ends are opened and checked before a temporary file is made; that file then
 * gets the bytes and the mode, is synced and closed, and takes the final name last. Messages for
 * failed system calls come from systemError, which reads errno and so has to follow the failing
 * call directly.
 */
#include "emulator/devctl/FileCopy.h"

#include "platform/ipc/UniqueFd.h"
#include "platform/kernel/DescriptorCopy.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace kv::emu::devctl {

namespace {

    using Copied = ControlResult<std::uint64_t>;

    std::string systemError(const std::string& what)
    {
        return what + ": " + std::strerror(errno);
    }

} // namespace

Copied copyFileInto(
    const std::filesystem::path& source, const std::filesystem::path& resolvedFolder, const std::string& name)
{
    const std::string target = (resolvedFolder / name).string();
    kv::ipc::UniqueFd input(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The type and mode are read from the open descriptor, so they describe the very file being
    // copied even if the path is changed meanwhile.
    struct stat sourceInfo { };
    if (!input || ::fstat(input.get(), &sourceInfo) != 0)
        return Copied::failure(systemError("cannot read " + source.string()));
    if (!S_ISREG(sourceInfo.st_mode))
        return Copied::failure(source.string() + " is not a file");

    auto folder = kernel::OpenedFolder::open(resolvedFolder);
    if (!folder)
        return Copied::failure("no folder " + resolvedFolder.string() + " (or it is a link)");
    // A name that does not exist yet passes; a folder is refused here, before any bytes are
    // written.
    if (const auto existing = folder->status(name); existing && S_ISDIR(existing->st_mode))
        return Copied::failure(target + " is a folder");
    auto temporary = kernel::ExclusiveTempFile::create(folder);
    if (!temporary)
        return Copied::failure(systemError("cannot create a file in " + resolvedFolder.string()));

    bool readFailed = false;
    // `readFailed` tells which side broke, so the message can name the source or the target.
    const auto copied = kernel::copyDescriptor(input.get(), temporary->descriptor(), readFailed);
    if (!copied)
        return Copied::failure(
            systemError(readFailed ? "cannot read " + source.string() : "cannot write " + target));
    // The mask keeps the nine read, write and execute bits and drops the file type, setuid, setgid
    // and sticky bits: 0104755 becomes 0755.
    if (!temporary->setMode(sourceInfo.st_mode & 0777))
        return Copied::failure(systemError("cannot set the permissions of " + target));
    if (!temporary->sync() || !temporary->unhide() || !temporary->closeDescriptor())
        return Copied::failure(systemError("cannot write " + target));
    if (temporary->moveTo(name, kernel::ExclusiveTempFile::Replace::allowed)
        != kernel::ExclusiveTempFile::MoveResult::moved)
        return Copied::failure(systemError("cannot put the copy in place as " + target));
    // The new name is an entry in the folder, so the folder is synced as well for the rename to
    // survive a crash.
    if (!folder->sync())
        return Copied::failure(systemError("cannot make " + target + " durable"));
    return *copied;
}

} // namespace kv::emu::devctl
