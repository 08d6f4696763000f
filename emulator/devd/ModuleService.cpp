/*
 * Keeps, per process, the list of libraries reported as loaded, and builds process and module
 * snapshots from it and the process table. Reports change a load count per canonical path, and a
 * path leaves the list when its count reaches zero. The end of a process drops its whole list.
 */
#include "emulator/devd/ModuleService.h"

#include "emulator/devd/ProcessService.h"
#include "platform/kernel/CanonicalPath.h"
#include "platform/kernel/DeviceFiles.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

namespace {

    // The program's path as stored; as it was started when it no longer resolves.
    std::u16string programPath(const DeviceProcess& process)
    {
        return kernel::canonicalDevicePath(process.modulePath).value_or(process.modulePath);
    }

} // namespace

ModuleService::ModuleService(DeviceContext& device, ProcessService& processes)
    : device_(device)
    , processes_(processes)
{
}

Answer<ProcessSnapshotReply> ModuleService::handle(const Caller&, const SnapshotProcesses&)
{
    ProcessSnapshotReply reply;
    // The table can hold processes that no longer run, so they are filtered out.
    for (const auto& [id, process] : processes_.table().processes())
        if (process.running)
            reply.processes.push_back(
                { id, static_cast<std::uint32_t>(process.threads.size()), programPath(process) });
    return reply;
}

Answer<ModuleSnapshotReply> ModuleService::handle(const Caller&, const SnapshotModules& request)
{
    const DeviceProcess* process = processes_.table().process(request.processId);
    if (!process || !process->running)
        return ModuleSnapshotReply { errorInvalidParameter, {} };
    ModuleSnapshotReply reply { errorSuccess, { programPath(*process) } };
    // Looked up with find, so a snapshot adds no empty list for a process that reported nothing.
    if (const auto found = libraries_.find(request.processId); found != libraries_.end())
        for (const LoadedLibrary& library : found->second)
            reply.modules.push_back(library.path);
    return reply;
}

Answer<EmptyReply> ModuleService::handle(const Caller& caller, const ReportModule& request)
{
    // Loads and unloads are both reduced to the canonical path, so different spellings of one file
    // reach the same entry.
    const auto canonical = kernel::canonicalDevicePath(request.path);
    if (!canonical)
        return Refusal { "report_module: not a device path" };
    std::vector<LoadedLibrary>& loaded = libraries_[caller.processId];
    const auto found = std::find_if(loaded.begin(), loaded.end(),
        [&](const LoadedLibrary& library) { return library.path == *canonical; });
    if (request.loaded) {
        if (found != loaded.end()) {
            ++found->loads;
            return EmptyReply {};
        }
        // The limit counts different paths; a repeated load returned above and is accepted even
        // with a full list.
        if (loaded.size() >= maxLibraries)
            return Refusal { "report_module: more than " + std::to_string(maxLibraries) + " libraries" };
        loaded.push_back({ *canonical, 1 });
    } else if (found != loaded.end() && --found->loads == 0) {
        // After two loads the first unload leaves a count of 1 and the entry stays; the second
        // removes it. An unload of an unlisted path is accepted without effect.
        loaded.erase(found);
    }
    return EmptyReply {};
}

void ModuleService::processEnded(DeviceProcess& process)
{
    libraries_.erase(process.id);
}

} // namespace kv::devd
