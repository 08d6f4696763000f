#include "emulator/device/DeviceFolder.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/DefaultRegistry.h"
#include "platform/kernel/Locale.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;

    // The object store's standard folders, parents first.
    constexpr std::array<const char*, 4> standardFolders = {
        "Windows",
        "Windows/StartUp",
        "Program Files",
        "My Documents",
    };

    // Written beside the target and renamed over it, so a crash never leaves half a profile.
    bool writeFileAtomically(const fs::path& target, const std::string& content)
    {
        fs::path temporary = target;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << content;
            out.flush();
            if (!out)
                return false;
        }
        std::error_code error;
        fs::rename(temporary, target, error);
        if (error) {
            fs::remove(temporary, error);
            return false;
        }
        return true;
    }

    // The registry layer works on one database per process; point it at the new device for the
    // seeding and back where it was afterwards, so a caller's own registry is left alone.
    kernel::RegResult seedRegistry(const fs::path& database, const DeviceProfile& profile)
    {
        const std::string previous = kernel::registryPath();
        const char* fromEnvironment = std::getenv(kernel::registryPathVariable);
        const bool previousFromEnvironment = fromEnvironment && previous == fromEnvironment;
        kernel::setRegistryPath(database.string());
        kernel::RegResult result
            = kernel::seedDefaultRegistry(static_cast<int>(profile.platformMajorVersion));
        if (const kernel::LocaleInfo* locale = kernel::findLocale(profile.locale);
            result == kernel::regSuccess && locale)
            result = kernel::writeUserLocale(locale->id);
        kernel::setRegistryPath(previousFromEnvironment ? std::string {} : previous);
        return result;
    }

    ControlStatus layOut(const fs::path& dir, const DeviceProfile& profile)
    {
        std::error_code error;
        for (const fs::path& folder : { devicePaths::root(dir), devicePaths::storageCard(dir),
                 devicePaths::deviceSocket(dir).parent_path(), devicePaths::logFolder(dir) }) {
            fs::create_directories(folder, error);
            if (error)
                return ControlStatus::failure("cannot create " + folder.string() + ": " + error.message());
        }
        for (const char* folder : standardFolders) {
            fs::path hostFolder = devicePaths::root(dir) / folder;
            fs::create_directory(hostFolder, error);
            if (error)
                return ControlStatus::failure(
                    "cannot create " + hostFolder.string() + ": " + error.message());
        }
        if (kernel::RegResult seeded = seedRegistry(devicePaths::registry(dir), profile);
            seeded != kernel::regSuccess)
            return ControlStatus::failure("cannot write the factory registry "
                + devicePaths::registry(dir).string() + " (registry error " + std::to_string(seeded) + ")");
        if (!writeFileAtomically(devicePaths::profile(dir), profileToJson(profile)))
            return ControlStatus::failure("cannot write " + devicePaths::profile(dir).string());
        return Done {};
    }

} // namespace

ControlStatus createDeviceFolder(const fs::path& dir, std::string_view profileName)
{
    auto profile = findDeviceProfile(profileName);
    if (!profile)
        return ControlStatus::failure("unknown profile '" + std::string(profileName) + "'");

    std::error_code error;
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
            for (const auto& entry : fs::directory_iterator(dir, error))
                fs::remove_all(entry.path(), error);
        } else {
            fs::remove_all(dir, error);
        }
    }
    return laidOut;
}

} // namespace kv::emu
