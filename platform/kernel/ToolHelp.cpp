/*
 * Asks the device for its processes and modules over the current connection, one request per
 * snapshot, and copies the replies into entries the caller owns.
 */
#include "platform/kernel/ToolHelp.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::kernel {

std::vector<ProcessEntry> snapshotProcesses()
{
    std::vector<ProcessEntry> entries;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return entries;
    for (const auto& process : connection->call(kv::ipc::SnapshotProcesses {}).processes)
        entries.push_back({ process.processId, process.threadCount, process.modulePath });
    return entries;
}

std::optional<std::vector<ModuleEntry>> snapshotModules(std::uint32_t processId)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return std::nullopt;
    const auto reply = connection->call(kv::ipc::SnapshotModules { processId });
    // An error reply becomes nullopt, which keeps it apart from a good reply that lists no
    // modules.
    if (reply.error != kv::ipc::errorSuccess)
        return std::nullopt;
    std::vector<ModuleEntry> entries;
    for (const auto& path : reply.modules)
        entries.push_back({ processId, path });
    return entries;
}

std::optional<std::u16string> processModulePath(std::uint32_t processId)
{
    const auto modules = snapshotModules(processId);
    // The list starts with the program file, so the front entry is the answer; an empty list has
    // no front to read.
    if (!modules || modules->empty())
        return std::nullopt;
    return modules->front().modulePath;
}

} // namespace kv::kernel
