#pragma once

// The handheld's package installer: installs a staged package (setup hooks around the copy) and
// removes an installed one (setup hooks around the removal), keeping a record of each installed
// package so that its removal takes exactly its own files.

#include "emulator/rom/installer/InstallerInterface.h"
#include "platform/kernel/Library.h"
#include "platform/shell/PackageDescription.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::rom::installer {

class PackageInstaller {
public:
    // parentWindow: the owner of the setup library's message boxes.
    explicit PackageInstaller(std::uint32_t parentWindow)
        : parentWindow_(parentWindow)
    {
    }

    Outcome install(const std::u16string& packageName);
    Outcome uninstall(const std::u16string& packageName);

private:
    struct Placed {
        std::vector<std::u16string> files;
        std::vector<std::u16string> folders; // made by this installation, in the order made
    };

    bool loadSetup(const shell::PackageDescription& package, const std::u16string& folder);
    template<typename Hook> Hook* hook(const char* exportName) const;
    bool place(const shell::PackageDescription& package, const std::u16string& stagedFolder, Placed& placed);
    static bool makeFolders(const std::u16string& folder, Placed& placed);
    void keepRecord(const shell::PackageDescription& package, const std::u16string& stagedFolder,
        const std::optional<shell::PackageDescription>& previous);

    std::uint32_t parentWindow_;
    std::unique_ptr<kernel::Library> setup_;
};

} // namespace kv::rom::installer
