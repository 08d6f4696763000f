// The package installer: `install NAME` installs the package staged for it, `uninstall NAME`
// removes an installed one. The exit code is the outcome (InstallerInterface.h).

#include "emulator/rom/installer/InstallerWindow.h"
#include "emulator/rom/installer/PackageInstaller.h"
#include "platform/kernel/Process.h"

#include <cstdio>

namespace {

using kv::rom::installer::Outcome;

// Splits the command line at its first blank: the text before it is the verb and all the rest the
// name, so `install My Tool` gives the name "My Tool" with its inner blank kept.
Outcome run()
{
    const std::u16string commandLine = kv::kernel::commandLine();
    const std::size_t blank = commandLine.find(u' ');
    if (blank == std::u16string::npos)
        return Outcome::badCommandLine;
    const std::u16string verb = commandLine.substr(0, blank);
    const std::u16string name = commandLine.substr(blank + 1);
    const bool installing = verb == kv::rom::installer::installVerb;
    // An empty name, as after `install` and a lone blank, is turned down with the bad names before
    // a window or an installer exists.
    if ((!installing && verb != kv::rom::installer::uninstallVerb) || name.empty()
        || name.find_first_of(u"\\\"") != std::u16string::npos)
        return Outcome::badCommandLine;

    kv::rom::installer::InstallerWindow window(
        (installing ? u"Installing " : u"Removing ") + name + u"\u2026");
    // A refused window costs only the progress display: the message goes to stderr and the work
    // goes on.
    if (!window.create(installing ? u"Install" : u"Remove"))
        std::fprintf(stderr, "appinst: the device refused the window\n");
    kv::rom::installer::PackageInstaller installer(window.id());
    return installing ? installer.install(name) : installer.uninstall(name);
}

} // namespace

int main()
{
    return static_cast<int>(run());
}
