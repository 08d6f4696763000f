/*
 * Builds a new device folder and removes its contents again when a step fails. createDeviceFolder
 * settles the profile and the state of the target first, then layOut makes the folders, the object
 * store, the ROM files and the registry. The profile file is written last and atomically, so a
 * folder whose creation was cut short has none and readDeviceProfile refuses it.
 */
#include "emulator/device/DeviceFolder.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "emulator/device/FactoryState.h"
#include "emulator/device/RomPrograms.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;

    // Written to an exclusive temporary file beside the target and renamed over it, so a crash never
    // leaves half a profile and a link planted in the folder never receives it.
    bool writeFileAtomically(const fs::path& target, const std::string& content)
    {
        // It has to be in the target's own folder, because a rename works only within one file
        // system.
        auto temporary = kernel::ExclusiveTempFile::create(kernel::OpenedFolder::open(target.parent_path()));
        if (!temporary)
            return false;
        std::string_view left = content;
        while (!left.empty()) {
            // A write may store less than asked: if 100 of 300 bytes go out, left keeps the other
            // 200 for the next pass. A signal that interrupts it before any byte is stored just
            // means another try.
            const ssize_t written = ::write(temporary->descriptor(), left.data(), left.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            left.remove_prefix(static_cast<std::size_t>(written));
        }
        // The order makes the file durable: its content is synced before it gets its final name,
        // and the folder is synced after the move so that the name itself survives a power loss.
        // The chain stops at the first step that fails.
        return temporary->setMode(0644) && temporary->sync() && temporary->unhide()
            && temporary->closeDescriptor()
            && temporary->moveTo(target.filename().string(), kernel::ExclusiveTempFile::Replace::allowed)
            == kernel::ExclusiveTempFile::MoveResult::moved
            && temporary->folder().sync();
    }

    ControlStatus layOut(const fs::path& dir, const DeviceProfile& profile)
    {
        std::error_code error;
        // For the socket only the parent folder is made here, not the socket itself.
        for (const fs::path& folder : { devicePaths::root(dir), devicePaths::storageCard(dir),
                 devicePaths::deviceSocket(dir).parent_path(), devicePaths::logFolder(dir) }) {
            fs::create_directories(folder, error);
            if (error)
                return ControlStatus::failure("cannot create " + folder.string() + ": " + error.message());
        }
        // Needs the root folder from the loop above, since layOutObjectStore creates its folders
        // one level at a time and makes no missing parents.
        if (ControlStatus folders = layOutObjectStore(devicePaths::root(dir)); !folders)
            return folders;
        if (ControlStatus rom = installRomFiles(devicePaths::root(dir), profile); !rom)
            return rom;
        if (ControlStatus registry = writeFactoryRegistry(devicePaths::registry(dir), profile); !registry)
            return registry;
        if (!writeFileAtomically(devicePaths::profile(dir), profileToJson(profile)))
            return ControlStatus::failure("cannot write " + devicePaths::profile(dir).string());
        return Done {};
    }

} // namespace

ControlStatus createDeviceFolder(const fs::path& dir, std::string_view profileName)
{
    // Looked up before anything touches the disk, so an unknown name leaves no trace.
    auto profile = findDeviceProfile(profileName);
    if (!profile)
        return ControlStatus::failure("unknown profile '" + std::string(profileName) + "'");

    std::error_code error;
    // Remembered for the cleanup, where it decides whether dir itself is removed or just emptied.
    bool existed = fs::exists(dir, error);
    if (error)
        return ControlStatus::failure("cannot inspect " + dir.string() + ": " + error.message());
    if (existed) {
        if (!fs::is_directory(dir, error))
            return ControlStatus::failure(dir.string() + " exists and is not a folder");
        if (!fs::is_empty(dir, error) || error)
            return ControlStatus::failure(dir.string() + " exists and is not empty");
    } else {
        fs::create_directories(dir, error);
        if (error)
            return ControlStatus::failure("cannot create " + dir.string() + ": " + error.message());
    }

    ControlStatus laidOut = layOut(dir, *profile);
    if (!laidOut) {
        // The folder was empty or absent before, so everything in it is ours to remove.
        if (existed) {
            // A folder that was there before is emptied but kept.
            for (const auto& entry : fs::directory_iterator(dir, error))
                fs::remove_all(entry.path(), error);
        } else {
            fs::remove_all(dir, error);
        }
    }
    // Errors during the cleanup are not reported; the caller gets the reason the layout failed.
    return laidOut;
}

} // namespace kv::emu
