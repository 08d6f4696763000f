/*
 * Installs a package on a running device or removes one, starting from a package description on
 * the host. Both commands read the description before they contact the device, so an unreadable
 * one fails with the device untouched. install hands the whole job to installPackage, while
 * uninstall starts the device's installer and then waits for that process to finish. Both answer
 * through packageReply, which takes its facts from the description and not from the device.
 */
#include "emulator/control/PackageInstall.h"
#include "emulator/devctl/CommandSupport.h"
#include "platform/kernel/TextConversion.h"

namespace kv::emu::devctl {

namespace {

    namespace fs = std::filesystem;

    // With no argument the suite's own description is used, so both commands work bare.
    fs::path descriptionOf(const Invocation& invocation)
    {
        return invocation.arguments.empty() ? suitePackageDescription()
                                            : fs::path(invocation.arguments.front());
    }

    // `verb` opens the text, as in "installed NAME". The record gives the number of files in the
    // description, not their names, and `setup` says whether the package has a setup library.
    Reply packageReply(const shell::PackageDescription& package, const std::string& verb)
    {
        JsonRecord record;
        record.add("package", kernel::toUtf8(package.name))
            .add("folder", kernel::toUtf8(package.installFolder()))
            .add("files", static_cast<std::int64_t>(package.files.size()))
            .add("setup", package.setupLibrary.has_value());
        return recordReply(std::move(record), verb + " " + kernel::toUtf8(package.name));
    }

    Outcome install(const Invocation& invocation)
    {
        const fs::path description = descriptionOf(invocation);
        auto package = readPackageDescription(description);
        if (!package)
            return failureOf(package);
        // installPackage runs with the device roots set as well as a connection; uninstall needs
        // the connection alone.
        if (auto roots = useDeviceRoots(invocation); !roots)
            return failureOf(roots);
        return onDevice(invocation, [&](DeviceControl& device) {
            if (auto installed = installPackage(device, description, package.value()); !installed)
                return failureOf(installed);
            return Outcome::success(packageReply(package.value(), "installed"));
        });
    }

    Outcome uninstall(const Invocation& invocation)
    {
        auto package = readPackageDescription(descriptionOf(invocation));
        if (!package)
            return failureOf(package);
        return onDevice(invocation, [&](DeviceControl& device) {
            // The installer is told the package's name and nothing else from the description.
            // Starting it yields a process id, and "removed" is reported only once finishInstaller
            // has succeeded for that id.
            auto pid = startInstaller(device, InstallerVerb::uninstall, package.value().name);
            if (!pid)
                return failureOf(pid);
            if (auto removed = finishInstaller(device, pid.value()); !removed)
                return failureOf(removed);
            return Outcome::success(packageReply(package.value(), "removed"));
        });
    }

    // Shared by both commands, so a change to the installer's waiting or to the default package is
    // described in one place.
    constexpr const char* installerDetails
        = "PACKAGE is a package description (default: the suite's, package/korvalo.pkg); the\n"
          "Packages section of docs/emulator.md describes it. The device's installer "
          "(\\Windows\\appinst.exe)\ncalls the setup library's hooks around the copy or the "
          "removal. With the manual clock the\nclock is advanced up to 30 s for the hooks' waits; "
          "an installer still waiting then (for an\nanswer on the screen) is reported with its "
          "process id, for 'devctl wait'.";

} // namespace

void addPackageCommands(CommandTable& table)
{
    table.add(Command({ "install" }, "[PACKAGE]", "Install a package on the running device.", install)
                  .withDetails(installerDetails)
                  .withArgumentCount(0, 1)
                  .onDevice());
    table.add(Command(
        { "uninstall" }, "[PACKAGE]", "Remove an installed package from the running device.", uninstall)
                  .withDetails(installerDetails)
                  .withArgumentCount(0, 1)
                  .onDevice());
}

} // namespace kv::emu::devctl
