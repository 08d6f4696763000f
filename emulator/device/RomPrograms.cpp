/*
 * Puts the built-in programs on a new device and fills in the registry values that go with them.
 * installRomFiles copies files on the host's side, while writeRomRegistry writes boot entries,
 * Today items and input methods through the registry calls. Both walk the same table and apply the
 * same belongsOn filter, so a boot entry names a program that was also chosen for copying. Each
 * returns at the first failure it meets and leaves what it had already done in place.
 */
#include "emulator/device/RomPrograms.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/BootPrograms.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/InputMethods.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"

#include <cstdlib>
#include <string>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;
    using kernel::RegistryRoot;

    // A program goes on every device unless a flag narrows it: with platformMajorVersion 5 and
    // phoneEdition set, bttray.exe is left out and cprog.exe goes in.
    struct RomProgram {
        const char* fileName; // in the build tree and in \Windows
        std::uint32_t bootOrder; // 0: started on demand, not at boot
        bool trayStackOnly;
        bool phoneOnly = false;
    };
    constexpr RomProgram romPrograms[] = {
        { "shell.exe", 50, false },
        { "activesync.exe", 60, false },
        { "bttray.exe", 70, true },
        { "cprog.exe", 80, false, true },
        { "appinst.exe", 0, false },
    };

    bool belongsOn(const RomProgram& program, const DeviceProfile& profile)
    {
        return (!program.trayStackOnly || hasTrayBluetoothStack(profile))
            && (!program.phoneOnly || profile.phoneEdition);
    }

    struct TodayItem {
        std::u16string_view name;
        std::uint32_t order;
        std::u16string_view text;
    };
    constexpr TodayItem factoryTodayItems[] = {
        { u"Calendar", 10, u"No upcoming appointments" },
        { u"Tasks", 20, u"No active tasks" },
        { u"Messaging", 30, u"No unread messages" },
    };

    ControlStatus copyProgram(const fs::path& from, const fs::path& to)
    {
        std::error_code error;
        if (!fs::is_regular_file(from, error))
            return ControlStatus::failure("ROM program " + from.string()
                + " is missing (build the rom targets or set " + romFolderVariable + ")");
        // With no copy options an existing target is an error, so an already installed program is
        // not overwritten; the target's folder has to exist, as copy_file makes none.
        fs::copy_file(from, to, fs::copy_options::none, error);
        // Replaces the mode copied from the build tree, leaving no write permission for anyone.
        if (!error)
            fs::permissions(to,
                fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec,
                error);
        if (error)
            return ControlStatus::failure("cannot install " + to.string() + ": " + error.message());
        return Done {};
    }

} // namespace

fs::path romProgramFolder()
{
    if (const char* override = std::getenv(romFolderVariable); override && *override)
        return override;
    return KV_ROM_BUILD_DIR;
}

bool hasTrayBluetoothStack(const DeviceProfile& profile)
{
    return profile.platformMajorVersion < 5;
}

ControlStatus installRomFiles(const fs::path& root, const DeviceProfile& profile)
{
    for (const RomProgram& program : romPrograms) {
        if (!belongsOn(program, profile))
            continue;
        if (ControlStatus copied
            = copyProgram(romProgramFolder() / program.fileName, root / "Windows" / program.fileName);
            !copied)
            return copied;
    }
    return Done {};
}

kernel::RegResult writeRomRegistry(const DeviceProfile& profile)
{
    for (const RomProgram& program : romPrograms) {
        if (!belongsOn(program, profile))
            continue;
        // appinst.exe has order 0: it is copied but gets no boot entry.
        if (program.bootOrder != 0
            && !addBootProgram(program.bootOrder, u"\\Windows\\" + kernel::toUtf16(program.fileName)))
            return kernel::regIoFailed;
    }
    for (const TodayItem& item : factoryTodayItems) {
        const std::u16string key = std::u16string(shell::todayItemsKey) + u"\\" + std::u16string(item.name);
        // The braced list makes all three writes before the loop looks at a result, so a failure
        // of the first does not hold back the others; the first failure in list order is returned.
        for (const kernel::RegResult result :
            { shell::writeRegistryDword(RegistryRoot::localMachine, key, u"Order", item.order),
                shell::writeRegistryDword(RegistryRoot::localMachine, key, u"Enabled", 1),
                shell::writeRegistryString(RegistryRoot::localMachine, key, u"Text", item.text) })
            if (result != kernel::regSuccess)
                return result;
    }
    return shell::registerFactoryInputMethods() ? kernel::regSuccess : kernel::regIoFailed;
}

} // namespace kv::emu
