#include "emulator/device/DeviceFolder.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "emulator/device/FactoryState.h"

#include <fstream>
#include <system_error>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;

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

    ControlStatus layOut(const fs::path& dir, const DeviceProfile& profile)
    {
        std::error_code error;
        for (const fs::path& folder : { devicePaths::root(dir), devicePaths::storageCard(dir),
                 devicePaths::deviceSocket(dir).parent_path(), devicePaths::logFolder(dir) }) {
            fs::create_directories(folder, error);
            if (error)
                return ControlStatus::failure("cannot create " + folder.string() + ": " + error.message());
        }
        if (ControlStatus folders = layOutObjectStore(devicePaths::root(dir)); !folders)
            return folders;
        if (ControlStatus registry = writeFactoryRegistry(devicePaths::registry(dir), profile); !registry)
            return registry;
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
