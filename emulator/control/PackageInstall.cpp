/*
 * Takes a package from a description on the host to a finished run of the installer inside the
 * device. stagePackage checks the sources and device paths, then copies the files under neutral
 * names with a rewritten description. startInstaller launches the device program on the package
 * name, and finishInstaller waits for it and translates its exit code. installPackage runs these
 * steps in order and stops at the first failure. Staging writes through the kernel file functions,
 * not through the DeviceControl connection, so the device folder's roots must be set in this
 * process.
 */
#include "emulator/control/PackageInstall.h"

#include "emulator/rom/installer/InstallerInterface.h"
#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FileCopy.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;
    using kernel::toUtf16;
    using kernel::toUtf8;

    // Checked before the file is read into memory; a file of exactly 262144 bytes still passes.
    constexpr std::uintmax_t maxDescriptionBytes = 256 * 1024;
    constexpr std::string_view buildPrefix = "@build/";
    constexpr int manualWaitSeconds = 30;

    // "@build/tools/a.exe" becomes tools/a.exe under the build tree. Other sources are taken
    // relative to the description's own folder, and an absolute one replaces that folder, as the
    // path operator does.
    fs::path hostSource(const fs::path& description, const std::string& source)
    {
        if (source.starts_with(buildPrefix))
            return packageBuildTree() / source.substr(buildPrefix.size());
        return description.parent_path() / source;
    }

    // The source must be a regular file; the caller names it, through links if they like.
    ControlResult<fs::path> existingSource(const fs::path& description, const std::string& source)
    {
        std::error_code error;
        // Fails for a missing file and resolves links, so the test below sees the final target.
        // The error message shows the path before resolution, which is the one the description's
        // author will recognise.
        const fs::path path = fs::canonical(hostSource(description, source), error);
        if (error || !fs::is_regular_file(path, error))
            return ControlResult<fs::path>::failure(
                description.string() + ": no host file " + hostSource(description, source).string());
        return path;
    }

    // A folder that is already there counts as success, so a package can be staged again.
    ControlStatus makeFolder(const std::u16string& folder)
    {
        if (kernel::isDirectory(folder) || kernel::createDirectory(folder))
            return Done {};
        return ControlStatus::failure("cannot make the device folder " + toUtf8(folder));
    }

    // Leftovers of an earlier staging that never ran belong to the installer alone.
    void clearStagedFolder(const std::u16string& folder)
    {
        for (const kernel::FindEntry& entry : kernel::findFiles(folder + u"\\*"))
            kernel::deleteFile(folder + u"\\" + entry.name);
    }

    ControlStatus stageFile(const fs::path& source, const std::u16string& devicePath)
    {
        const auto target = kernel::resolveDevicePath(devicePath);
        // A device path that does not resolve gets a "file not found" code without a copy being
        // tried, so both kinds of failure share one message.
        const std::uint32_t error
            = target ? kernel::copyHostFile(source, *target, false) : std::uint32_t(ipc::errorFileNotFound);
        if (error != 0)
            return ControlStatus::failure(
                "cannot stage " + source.string() + " into the device (error " + std::to_string(error) + ")");
        return Done {};
    }

} // namespace

fs::path packageBuildTree()
{
    // A variable that is set but empty counts as unset.
    if (const char* override = std::getenv(buildTreeVariable); override && *override)
        return override;
    return KV_BUILD_TREE;
}

fs::path suitePackageDescription()
{
    return fs::path(KV_PACKAGE_DIR) / "korvalo.pkg";
}

ControlResult<shell::PackageDescription> readPackageDescription(const fs::path& description)
{
    using Result = ControlResult<shell::PackageDescription>;
    std::error_code error;
    if (!fs::is_regular_file(description, error))
        return Result::failure("no package description " + description.string());
    if (fs::file_size(description, error) > maxDescriptionBytes)
        return Result::failure(description.string() + ": too big for a package description");
    std::ifstream in(description, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file gets past this and is left
    // to the parser.
    if (!in && !in.eof())
        return Result::failure("cannot read " + description.string());
    auto parsed = shell::parsePackageDescription(text.str());
    if (!parsed.package)
        return Result::failure(description.string() + ": " + parsed.error);
    return std::move(*parsed.package);
}

// Works in two halves: the first only reads and collects, the second writes to the device. The
// package passed in stays unchanged; the device gets an altered copy of it.
ControlStatus stagePackage(const fs::path& description, const shell::PackageDescription& package)
{
    // Every check first, so that a bad package leaves the device as it was.
    std::vector<fs::path> sources;
    for (const shell::PackageFile& file : package.files) {
        auto source = existingSource(description, file.source);
        if (!source)
            return ControlStatus::failure(source.error());
        // Kept in the order of package.files, because the copying below pairs the two lists by
        // index.
        sources.push_back(source.value());
    }
    std::optional<fs::path> setupSource;
    if (package.setupLibrary) {
        auto source = existingSource(description, *package.setupLibrary);
        if (!source)
            return ControlStatus::failure(source.error());
        setupSource = source.value();
    }
    // Gathers the package's folders, file targets and both ends of each shortcut. Nothing is
    // written to these paths here; they are resolved only to find one that leads outside the
    // device.
    std::vector<std::u16string> devicePaths = package.folders;
    for (const shell::PackageFile& file : package.files)
        devicePaths.push_back(file.devicePath);
    for (const shell::PackageShortcut& shortcut : package.shortcuts) {
        devicePaths.push_back(shortcut.program);
        devicePaths.push_back(shortcut.devicePath);
    }
    for (const std::u16string& path : devicePaths) {
        if (!kernel::resolveDevicePath(path))
            return ControlStatus::failure(
                description.string() + ": '" + toUtf8(path) + "' is not a path inside the device");
    }

    using namespace rom::installer;
    const std::u16string staged = stagedPackageFolder(package.name);
    for (const std::u16string& folder :
        { std::u16string(recordsFolder), std::u16string(stagingFolder), staged })
        if (auto made = makeFolder(folder); !made)
            return made;
    // Without this, staging two files after an earlier attempt with three would leave the old
    // file-3 beside the new ones.
    clearStagedFolder(staged);

    shell::PackageDescription deviceForm = package;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Sources become file-1, file-2 and so on, so that two files with the same name from
        // different host folders cannot overwrite each other, and the device's description holds
        // no host paths.
        deviceForm.files[i].source = "file-" + std::to_string(i + 1);
        if (auto copied = stageFile(sources[i], staged + u"\\" + toUtf16(deviceForm.files[i].source));
            !copied)
            return copied;
    }
    if (setupSource) {
        deviceForm.setupLibrary = toUtf8(setupLibraryName);
        if (auto copied = stageFile(*setupSource, staged + u"\\" + std::u16string(setupLibraryName)); !copied)
            return copied;
    }
    // Written after the files it names, so a copy that fails ends the staging before a new
    // description appears.
    const std::string text = shell::packageDescriptionText(deviceForm);
    auto stream = kernel::Stream::open(staged + u"\\" + std::u16string(descriptionName), "wb");
    // A short write is a failure, and so is a failed close, since buffered data may reach the file
    // only then.
    if (!stream || stream->write(text.data(), text.size()) != text.size() || !stream->close())
        return ControlStatus::failure("cannot write the staged package description");
    return Done {};
}

// Returns once the process has been started, not when it is done; the pid is meant for
// finishInstaller. The command line is the verb, one space and the package name.
ControlResult<std::uint32_t> startInstaller(
    DeviceControl& device, InstallerVerb verb, const std::u16string& packageName)
{
    const std::u16string_view word
        = verb == InstallerVerb::install ? rom::installer::installVerb : rom::installer::uninstallVerb;
    return device.run(std::u16string(rom::installer::programPath), std::u16string(word) + u" " + packageName);
}

ControlStatus finishInstaller(DeviceControl& device, std::uint32_t installerPid)
{
    auto status = device.status();
    if (!status)
        return ControlStatus::failure(status.error());
    // Device time moves on a manual clock only when advanced, so waiting straight away could block
    // on an installer that is sleeping. With a real clock this block is skipped.
    if (status.value().clockMode == ClockMode::manual) {
        // Syncs before listing, so that the list is taken after the device has settled. A pid
        // absent from it means the installer has ended.
        const auto running = [&]() -> ControlResult<bool> {
            if (auto settled = device.sync(); !settled)
                return ControlResult<bool>::failure(settled.error());
            auto processes = device.processes();
            if (!processes)
                return ControlResult<bool>::failure(processes.error());
            return std::any_of(processes.value().begin(), processes.value().end(),
                [&](const ProcessInfo& process) { return process.pid == installerPid; });
        };
        // Looks before advancing, so an installer that needs no device time costs none. The
        // counter runs from 0 to 30, which gives up to 31 looks with 30 advances of one second
        // between them.
        for (int second = 0;; ++second) {
            auto stillRunning = running();
            if (!stillRunning)
                return ControlStatus::failure(stillRunning.error());
            if (!stillRunning.value())
                break;
            if (second == manualWaitSeconds)
                return ControlStatus::failure("the installer (process " + std::to_string(installerPid)
                    + ") is still running after " + std::to_string(manualWaitSeconds)
                    + " s of device time: it may be waiting for an answer on the screen");
            if (auto advanced = device.advance(std::chrono::seconds(1)); !advanced)
                return ControlStatus::failure(advanced.error());
        }
    }
    // With a real clock the actual waiting happens here. With a manual clock the process has
    // already left the list, and this fetches its exit code.
    auto exitCode = device.wait(installerPid);
    if (!exitCode)
        return ControlStatus::failure(exitCode.error());
    // The exit code arrives signed and is read as unsigned for the outcome text, so -1 would be
    // looked up as 0xFFFFFFFF.
    if (exitCode.value() != 0)
        return ControlStatus::failure(rom::installer::outcomeText(std::uint32_t(exitCode.value())));
    return Done {};
}

ControlStatus installPackage(
    DeviceControl& device, const fs::path& description, const shell::PackageDescription& package)
{
    // If a later step fails, the staged files stay in the device until the next staging under the
    // same package name clears them.
    if (auto staged = stagePackage(description, package); !staged)
        return staged;
    auto pid = startInstaller(device, InstallerVerb::install, package.name);
    if (!pid)
        return ControlStatus::failure(pid.error());
    return finishInstaller(device, pid.value());
}

} // namespace kv::emu
