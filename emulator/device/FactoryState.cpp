#include "emulator/device/FactoryState.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "emulator/device/RomPrograms.h"
#include "platform/kernel/DefaultRegistry.h"
#include "platform/kernel/Locale.h"
#include "platform/kernel/RegistryDatabase.h"

#include <array>
#include <cstdlib>
#include <system_error>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;

    // The object store's standard folders, parents first. The Start menu lists its Programs
    // folder, where installed packages put their shortcuts.
    constexpr std::array<const char*, 6> standardFolders = {
        "Windows",
        "Windows/StartUp",
        "Windows/Start Menu",
        "Windows/Start Menu/Programs",
        "Program Files",
        "My Documents",
    };

    // A new folder of our own beside the registry, so the factory database is made where no one
    // else writes and can be renamed into place on the same file system.
    ControlResult<fs::path> makeScratchFolder(const fs::path& dir)
    {
        std::string pattern = (dir / ".factory-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return ControlResult<fs::path>::failure("cannot make a scratch folder in " + dir.string());
        return fs::path(pattern);
    }

    fs::path withSuffix(const fs::path& path, const char* suffix)
    {
        fs::path result = path;
        result += suffix;
        return result;
    }

} // namespace

ControlStatus layOutObjectStore(const fs::path& root)
{
    std::error_code error;
    for (const char* folder : standardFolders) {
        const fs::path hostFolder = root / folder;
        fs::create_directory(hostFolder, error);
        if (error)
            return ControlStatus::failure("cannot create " + hostFolder.string() + ": " + error.message());
    }
    return Done {};
}

ControlStatus writeFactoryRegistry(const fs::path& database, const DeviceProfile& profile)
{
    // The registry layer works on one database per process; point it at the new database for the
    // seeding and back where it was afterwards, so a caller's own registry is left alone.
    const std::string previous = kernel::registryPath();
    const char* fromEnvironment = std::getenv(kernel::registryPathVariable);
    const bool previousFromEnvironment = fromEnvironment && previous == fromEnvironment;
    kernel::setRegistryPath(database.string());
    kernel::RegResult seeded = kernel::seedDefaultRegistry(static_cast<int>(profile.platformMajorVersion));
    if (const kernel::LocaleInfo* locale = kernel::findLocale(profile.locale);
        seeded == kernel::regSuccess && locale)
        seeded = kernel::writeUserLocale(locale->id);
    if (seeded == kernel::regSuccess)
        seeded = writeRomRegistry(profile);
    kernel::setRegistryPath(previousFromEnvironment ? std::string {} : previous);
    // Closes this thread's connection to the new database now, which folds its write-ahead log
    // into it, so the database file alone holds the factory registry.
    kernel::RegResult ignored = kernel::regSuccess;
    kernel::RegistryConnection::current(ignored);
    if (seeded != kernel::regSuccess)
        return ControlStatus::failure("cannot write the factory registry " + database.string()
            + " (registry error " + std::to_string(seeded) + ")");
    return Done {};
}

ControlStatus resetToFactoryState(const fs::path& dir)
{
    const auto profile = readDeviceProfile(dir);
    if (!profile)
        return ControlStatus::failure(profile.error());
    const auto scratch = makeScratchFolder(dir);
    if (!scratch)
        return ControlStatus::failure(scratch.error());
    std::error_code error;
    const fs::path fresh = scratch.value() / "registry.db";
    ControlStatus status = writeFactoryRegistry(fresh, profile.value());
    if (status && fs::exists(withSuffix(fresh, "-wal"), error))
        status = ControlStatus::failure("the factory registry kept a write-ahead log");

    if (status) {
        // The old log must go before the new database arrives: SQLite would replay it into it.
        const fs::path registry = devicePaths::registry(dir);
        for (const char* suffix : { "-wal", "-shm" }) {
            fs::remove(withSuffix(registry, suffix), error);
            if (error)
                status = ControlStatus::failure("cannot remove " + withSuffix(registry, suffix).string());
        }
        if (status) {
            fs::rename(fresh, registry, error);
            if (error)
                status
                    = ControlStatus::failure("cannot replace " + registry.string() + ": " + error.message());
        }
    }
    fs::remove_all(scratch.value(), error);
    if (!status)
        return status;

    // Contacts, messages and the call log are object-store databases: a hard reset wipes them
    // with the rest of the store (the phone makes a fresh one when next used).
    const fs::path pim = devicePaths::pimDatabase(dir);
    for (const char* suffix : { "", "-wal", "-shm" }) {
        fs::remove(withSuffix(pim, suffix), error);
        if (error)
            return ControlStatus::failure("cannot remove " + withSuffix(pim, suffix).string());
    }

    // Symbolic links inside the store are removed as links; nothing outside it is followed.
    const fs::path root = devicePaths::root(dir);
    for (const auto& entry : fs::directory_iterator(root, error)) {
        fs::remove_all(entry.path(), error);
        if (error)
            return ControlStatus::failure("cannot remove " + entry.path().string() + ": " + error.message());
    }
    if (error)
        return ControlStatus::failure("cannot empty " + root.string() + ": " + error.message());
    if (ControlStatus folders = layOutObjectStore(root); !folders)
        return folders;
    return installRomFiles(root, profile.value());
}

} // namespace kv::emu
