/*
 * Installs and removes packages described by a text file, with an optional setup library that can
 * step in before and after. install works from the staged folder: read the description, load the
 * library, ask its first hook, place everything, ask its last hook, then move description and
 * library into the record. uninstall later works from that record alone. Placed collects what a
 * run made so that a failed one can be undone, and setup_ holds the library between loadSetup and
 * the reset, the span in which hook can find anything.
 */
#include "emulator/rom/installer/PackageInstaller.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FileCopy.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/SetupHooks.h"
#include "platform/shell/Shortcut.h"

#include <algorithm>
#include <cstdio>

namespace kv::rom::installer {

namespace {

    // Far more than any description lists; a bigger file is not one.
    constexpr std::size_t maxDescriptionBytes = 256 * 1024;

    std::u16string inFolder(const std::u16string& folder, std::u16string_view name)
    {
        return folder + u"\\" + std::u16string(name);
    }

    std::optional<shell::PackageDescription> readDescription(const std::u16string& folder)
    {
        auto stream = kernel::Stream::open(inFolder(folder, descriptionName), "rb");
        if (!stream)
            return std::nullopt;
        // One byte more than the limit is asked for, so that a file of 262145 bytes or more shows
        // itself by filling the buffer, while one of exactly 262144 is still accepted.
        std::string text(maxDescriptionBytes + 1, '\0');
        text.resize(stream->read(text.data(), text.size()));
        if (text.size() > maxDescriptionBytes)
            return std::nullopt;
        auto parsed = shell::parsePackageDescription(text);
        if (!parsed.package)
            std::fprintf(stderr, "appinst: %s\n", parsed.error.c_str());
        // A member of a local is not moved implicitly. It is empty when parsing failed, so callers
        // cannot tell a malformed description from a missing one.
        return std::move(parsed.package);
    }

    // Paths that differ only in case mean the same file; an exact comparison would let keepRecord
    // delete a file the new package has just placed under another spelling.
    bool listed(const std::vector<std::u16string>& paths, const std::u16string& path)
    {
        return std::any_of(paths.begin(), paths.end(),
            [&](const std::u16string& each) { return kernel::detail::equalsIgnoringCase(each, path); });
    }

    // What the package places: its files and its shortcuts.
    std::vector<std::u16string> filePaths(const shell::PackageDescription& package)
    {
        std::vector<std::u16string> paths;
        for (const shell::PackageFile& file : package.files)
            paths.push_back(file.devicePath);
        for (const shell::PackageShortcut& shortcut : package.shortcuts)
            paths.push_back(shortcut.devicePath);
        return paths;
    }

    std::u16string parentFolder(std::u16string_view path)
    {
        return std::u16string(path.substr(0, path.rfind(u'\\')));
    }

    // Folders go deepest first: a folder holding one of the others empties before it is tried.
    void removeFolders(std::vector<std::u16string> folders)
    {
        // A path is longer than the path of any folder above it, so sorting by length puts
        // children before parents.
        std::sort(folders.begin(), folders.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
        for (const std::u16string& folder : folders)
            kernel::removeDirectory(folder);
    }

    // Staged and record folders hold only what the installer and its console put there.
    void removeFolderWithFiles(const std::u16string& folder)
    {
        for (const kernel::FindEntry& entry : kernel::findFiles(folder + u"\\*")) {
            if (!(entry.attributes & kernel::attributeDirectory))
                kernel::deleteFile(inFolder(folder, entry.name));
        }
        kernel::removeDirectory(folder);
    }

    void removePlaced(const std::vector<std::u16string>& files, const std::vector<std::u16string>& folders)
    {
        for (const std::u16string& file : files)
            kernel::deleteFile(file);
        removeFolders(folders);
    }

} // namespace

bool PackageInstaller::loadSetup(const shell::PackageDescription& package, const std::u16string& folder)
{
    // A package without a library succeeds with setup_ still null, and hook then returns null for
    // every name.
    if (!package.setupLibrary)
        return true;
    std::uint32_t error = 0;
    setup_ = kernel::Library::load(inFolder(folder, setupLibraryName), error);
    if (!setup_)
        std::fprintf(stderr, "appinst: setup library not loaded (error %u)\n", error);
    return setup_ != nullptr;
}

// A setup library may leave out hooks it has no use for.
template<typename Hook> Hook* PackageInstaller::hook(const char* exportName) const
{
    return setup_ ? setup_->function<Hook>(exportName) : nullptr;
}

bool PackageInstaller::place(
    const shell::PackageDescription& package, const std::u16string& stagedFolder, Placed& placed)
{
    for (const std::u16string& folder : package.folders) {
        // A folder that already exists is not entered in placed, so undoing a failed run leaves it
        // standing.
        if (kernel::isDirectory(folder))
            continue;
        if (!kernel::createDirectory(folder)) {
            std::fprintf(stderr, "appinst: cannot make folder %s\n", kernel::toUtf8(folder).c_str());
            return false;
        }
        placed.folders.push_back(folder);
    }
    for (const shell::PackageFile& file : package.files) {
        const std::uint32_t error
            = kernel::copyFile(inFolder(stagedFolder, kernel::toUtf16(file.source)), file.devicePath, false);
        if (error != 0) {
            std::fprintf(stderr, "appinst: cannot place %s (error %u)\n",
                kernel::toUtf8(file.devicePath).c_str(), error);
            return false;
        }
        placed.files.push_back(file.devicePath);
    }
    for (const shell::PackageShortcut& shortcut : package.shortcuts) {
        // A shortcut's folder is the shell's (the Start menu's, say), made when missing but never
        // the package's to remove.
        if (!makeFolders(parentFolder(shortcut.devicePath), placed)
            || !shell::writeShortcut(
                shortcut.devicePath, shell::joinShortcutTarget({ shortcut.program, {} }))) {
            std::fprintf(
                stderr, "appinst: cannot make shortcut %s\n", kernel::toUtf8(shortcut.devicePath).c_str());
            return false;
        }
        placed.files.push_back(shortcut.devicePath);
    }
    return true;
}

// Makes a folder and its missing parents; those made are undone with the rest of a failed placing.
bool PackageInstaller::makeFolders(const std::u16string& folder, Placed& placed)
{
    if (folder.empty() || kernel::isDirectory(folder))
        return true;
    // Parents are made first and enter placed as they succeed, so they can be undone even when the
    // last folder fails. For \Windows\A\B with only \Windows present, placed gets \Windows\A and
    // then \Windows\A\B.
    if (!makeFolders(parentFolder(folder), placed) || !kernel::createDirectory(folder))
        return false;
    placed.folders.push_back(folder);
    return true;
}

// The record replaces the previous one; what only the previous installation placed goes.
void PackageInstaller::keepRecord(const shell::PackageDescription& package,
    const std::u16string& stagedFolder, const std::optional<shell::PackageDescription>& previous)
{
    // With A and B in the old package and B and C in the new, only A is deleted: B now belongs to
    // the new installation.
    if (previous) {
        const std::vector<std::u16string> newFiles = filePaths(package);
        for (const std::u16string& file : filePaths(*previous)) {
            if (!listed(newFiles, file))
                kernel::deleteFile(file);
        }
        std::vector<std::u16string> oldFolders;
        for (const std::u16string& folder : previous->folders) {
            if (!listed(package.folders, folder))
                oldFolders.push_back(folder);
        }
        removeFolders(oldFolders);
    }
    const std::u16string record = recordFolder(package.name);
    // Clearing the folder first keeps a setup library of the previous installation from staying
    // beside a description that has none. The previous description is already in memory, so the
    // comparison above does not depend on the folder.
    removeFolderWithFiles(record);
    kernel::createDirectory(record);
    kernel::moveFile(inFolder(stagedFolder, descriptionName), inFolder(record, descriptionName));
    if (package.setupLibrary)
        kernel::moveFile(inFolder(stagedFolder, setupLibraryName), inFolder(record, setupLibraryName));
}

Outcome PackageInstaller::install(const std::u16string& packageName)
{
    const std::u16string staged = stagedPackageFolder(packageName);
    const auto package = readDescription(staged);
    // The names must match exactly, as the record is filed under the description's name but looked
    // up by the requested one.
    if (!package || package->name != packageName) {
        removeFolderWithFiles(staged);
        return Outcome::badDescription;
    }
    const auto previous = readDescription(recordFolder(packageName));
    Outcome outcome = Outcome::done;
    Placed placed;
    // Each condition runs only when the ones before it succeeded, which gives the order load,
    // first hook, placing, last hook. A refusal in the first two comes before anything is placed;
    // the later two take back what placed lists.
    if (!loadSetup(*package, staged)) {
        outcome = Outcome::setupNotLoaded;
    } else if (auto* init = hook<shell::InstallInitHook>(shell::installInitExport); init
               && init(parentWindow_, true, previous.has_value(), package->installFolder().c_str())
                   != shell::installInitContinue) {
        outcome = Outcome::cancelledBySetup;
    } else if (!place(*package, staged, placed)) {
        removePlaced(placed.files, placed.folders);
        outcome = Outcome::placingFailed;
    } else if (auto* exit = hook<shell::InstallExitHook>(shell::installExitExport); exit
               && exit(parentWindow_, package->installFolder().c_str(), 0, 0, 0, 0, 0)
                   != shell::installExitDone) {
        // The five zeros passed to Install_Exit are its counts of failures: any failure to place
        // has already ended in the branch above.
        removePlaced(placed.files, placed.folders);
        outcome = Outcome::undoneBySetup;
    } else {
        keepRecord(*package, staged, previous);
    }
    setup_.reset();
    // Cleared whatever the outcome, so another attempt needs the package staged again.
    removeFolderWithFiles(staged);
    return outcome;
}

Outcome PackageInstaller::uninstall(const std::u16string& packageName)
{
    const std::u16string record = recordFolder(packageName);
    const auto package = readDescription(record);
    if (!package)
        return kernel::isDirectory(record) ? Outcome::badDescription : Outcome::notInstalled;
    if (!loadSetup(*package, record))
        return Outcome::setupNotLoaded;
    if (auto* init = hook<shell::UninstallInitHook>(shell::uninstallInitExport);
        init && init(parentWindow_, package->installFolder().c_str()) != shell::uninstallInitContinue) {
        // Nothing has been removed and the record stays, so the removal can be asked for again.
        setup_.reset();
        return Outcome::cancelledBySetup;
    }
    removePlaced(filePaths(*package), package->folders);
    // Runs after the files are gone, and its answer is not used. Its library lies in the record
    // folder, which is why that folder is removed last.
    if (auto* exit = hook<shell::UninstallExitHook>(shell::uninstallExitExport))
        exit(parentWindow_);
    setup_.reset();
    removeFolderWithFiles(record);
    return Outcome::done;
}

} // namespace kv::rom::installer
