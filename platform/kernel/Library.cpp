/*
 * Finds a device library, loads its host file into the process and ties both the load and devd's
 * record of it to one owning object. A name becomes a device path, which yields a host path for
 * dlopen and a canonical spelling for reporting. The module is reported only once the load has
 * succeeded. Destruction unloads first and then reports the same path as gone.
 */
#include "platform/kernel/Library.h"

#include "platform/kernel/CanonicalPath.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/Process.h"

#include <dlfcn.h>

#include <cstdio>

namespace kv::kernel {

namespace {

    // Where a bare name is looked for, as the handheld's loader does: beside the program, then
    // in the Windows folder.
    std::optional<std::u16string> findLibrary(std::u16string_view name)
    {
        if (name.starts_with(u'\\'))
            return std::u16string(name);
        // A relative path with a folder in it is refused: `Sub\Card.dll` finds nothing, while
        // `Card.dll` goes on to the two folders below.
        if (name.find(u'\\') != std::u16string_view::npos)
            return std::nullopt;
        for (std::u16string candidate :
            { programFilePath(name), std::u16string(u"\\Windows\\") + std::u16string(name) }) {
            if (fileExists(candidate) && !isDirectory(candidate))
                return candidate;
        }
        return std::nullopt;
    }

    // Tells devd which libraries the process holds, for the module snapshots.
    void reportModule(const std::u16string& path, bool loaded)
    {
        if (DeviceConnection* connection = DeviceConnection::current())
            connection->call(kv::ipc::ReportModule { path, loaded });
    }

} // namespace

std::unique_ptr<Library> Library::load(std::u16string_view devicePath, std::uint32_t& error)
{
    // Set before the search, so the early returns ahead of dlopen already carry this error.
    error = errorFileNotFound;
    const auto found = findLibrary(devicePath);
    if (!found)
        return nullptr;
    const auto host = resolveDevicePath(*found);
    const auto canonical = canonicalDevicePath(*found);
    std::error_code ignored;
    if (!host || !canonical || !std::filesystem::is_regular_file(*host, ignored))
        return nullptr;
    // RTLD_NOW makes an unresolved function fail the load here and not at its first call.
    // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
    void* handle = ::dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "cannot load library %s: %s\n", host->c_str(), ::dlerror());
        error = errorBadExeFormat;
        return nullptr;
    }
    error = errorSuccess;
    reportModule(*canonical, true);
    return std::unique_ptr<Library>(new Library(handle, *canonical));
}

Library::~Library()
{
    ::dlclose(handle_);
    reportModule(path_, false);
}

void* Library::symbol(const std::string& exportName) const
{
    return ::dlsym(handle_, exportName.c_str());
}

} // namespace kv::kernel
