/*
 * Writes and removes what the product keeps beside its programs: registry settings, a password
 * file in the Windows folder and data files in its own folder. Paths are built afresh in each
 * function from the standard folders, and work whose folder cannot be resolved is skipped. Results
 * of the copy, delete and start calls are ignored, so callers learn nothing of a failure. The
 * CallFile value links installation and removal: it marks settings as kept until
 * deleteKeptSettings() deletes the key.
 */
#include "setup/ProductFiles.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FileCopy.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/RunAtEvent.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/StandardFolders.h"

#include <utility>

namespace kv::setup {
namespace {

    constexpr std::u16string_view productFolderName = u"\\Korvalo";
    // The same name serves the package's copy in the product folder and the live file in the
    // Windows folder.
    constexpr std::u16string_view passwordFileName = u"\\config.bin";
    constexpr std::u16string_view mainProgramName = u"\\Korvalo.exe";
    constexpr std::u16string_view idleMonitorName = u"\\KorvaloIdleProc.exe";
    // Must also be a name in defaultSounds: if it were never written, a later installation would
    // put the defaults back over the owner's choices.
    constexpr std::u16string_view keptSettingsValue = u"CallFile";
    // Files the program writes into its folder: the encryption lists and saved options.
    constexpr std::u16string_view programDataPattern = u"\\*.dat*";

    // In the order they are written; the sound paths follow the Program Files folder.
    constexpr std::pair<std::u16string_view, std::u16string_view> defaultSounds[] = {
        { u"CallFile", u"\\Korvalo\\Sounds\\call.wav" },
        { u"KeypadFile", u"\\Korvalo\\Sounds\\button.wav" },
        { u"LockFile", u"\\Korvalo\\Sounds\\lock.wav" },
        { u"NotifyFile", u"\\Korvalo\\Sounds\\message.wav" },
        { u"OffFile", u"\\Korvalo\\Sounds\\shutdown.wav" },
        { u"SmsFile", u"\\Korvalo\\Sounds\\sms.wav" },
        { u"MailFile", u"\\Korvalo\\Sounds\\mail.wav" },
    };

    std::optional<std::u16string> programFilesFolder()
    {
        return shell::standardFolderPath(shell::folderProgramFiles, false);
    }

    std::optional<std::u16string> passwordFile()
    {
        const auto windows = shell::standardFolderPath(shell::folderWindows, false);
        if (!windows)
            return std::nullopt;
        return *windows + std::u16string(passwordFileName);
    }

    bool settingsKept()
    {
        kernel::RegistryHandle key;
        if (kernel::regCreateKey(kernel::RegistryRoot::localMachine, settingsKey, key) != kernel::regSuccess)
            return false;
        std::uint32_t size = 0;
        // Only the value's presence counts. No data is read, so an emptied value still means kept,
        // while a key that cannot be opened means not kept.
        return kernel::regQueryValue(key, keptSettingsValue, nullptr, nullptr, &size) == kernel::regSuccess;
    }

} // namespace

std::optional<std::u16string> productFolder()
{
    const auto programFiles = programFilesFolder();
    if (!programFiles)
        return std::nullopt;
    return *programFiles + std::u16string(productFolderName);
}

void writeDefaultSettings()
{
    const auto programFiles = programFilesFolder();
    // The folder is tested first, so without it settingsKept() does not run and no key is created.
    if (!programFiles || settingsKept())
        return;
    const auto root = kernel::RegistryRoot::localMachine;
    // The listed paths already contain the product folder, hence the join to Program Files:
    // "\Program Files" gives "\Program Files\Korvalo\Sounds\call.wav".
    for (const auto& [name, path] : defaultSounds)
        shell::writeRegistryString(root, settingsKey, name, *programFiles + std::u16string(path));
    shell::writeRegistryString(root, settingsKey, u"OffBluetooth", u"true");
}

void placeInitialPasswordFile()
{
    const auto product = productFolder();
    const auto target = passwordFile();
    if (!product || !target)
        return;
    // The owner's password file of an earlier installation is never replaced.
    kernel::copyFile(*product + std::u16string(passwordFileName), *target, true);
}

void startIdleMonitor()
{
    const auto product = productFolder();
    if (!product)
        return;
    shell::ShellExecuteInfo monitor;
    monitor.verb = u"open";
    monitor.file = *product + std::u16string(idleMonitorName);
    shell::shellExecute(monitor);
}

void deleteKeptSettings()
{
    if (const auto product = productFolder()) {
        // Names from the product folder's own listing: nothing outside it is reached, and the file
        // calls neither follow links nor delete folders.
        for (const kernel::FindEntry& entry :
            kernel::findFiles(*product + std::u16string(programDataPattern)))
            if ((entry.attributes & kernel::attributeDirectory) == 0)
                kernel::deleteFile(*product + u"\\" + entry.name);
    }
    // Outside the block above, so an unresolved product folder still lets the password file and
    // the key go.
    if (const auto target = passwordFile())
        kernel::deleteFile(*target);
    // With CallFile gone, the next writeDefaultSettings() writes the defaults again.
    kernel::regDeleteKey(kernel::RegistryRoot::localMachine, settingsKey);
}

void removeProductFolder()
{
    const auto product = productFolder();
    if (!product)
        return;
    kernel::removeDirectory(*product);
    // Runs even when the folder was not empty and stays.
    kernel::runAppAtEvent(*product + std::u16string(mainProgramName), kernel::notificationEventNone);
}

} // namespace kv::setup
