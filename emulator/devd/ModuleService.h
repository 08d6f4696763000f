#pragma once

// Tool-help snapshots: the running processes, and the modules of one process: its program file,
// then the libraries it loaded through the platform, in load order. Paths are full device paths as
// the file system spells them, so programs can compare them exactly.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <map>
#include <string>
#include <vector>

namespace kv::devd {

class ProcessService;

class ModuleService {
public:
    ModuleService(DeviceContext& device, ProcessService& processes);

    Answer<kv::ipc::ProcessSnapshotReply> handle(
        const Caller& caller, const kv::ipc::SnapshotProcesses& request);
    Answer<kv::ipc::ModuleSnapshotReply> handle(
        const Caller& caller, const kv::ipc::SnapshotModules& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::ReportModule& request);

    void processEnded(DeviceProcess& process);

private:
    // Most libraries one process may have loaded at once.
    static constexpr std::size_t maxLibraries = 256;

    DeviceContext& device_;
    ProcessService& processes_;
    // A library loaded twice by one process stays listed until its last unload, as its
    // loader's reference count keeps it mapped.
    struct LoadedLibrary {
        std::u16string path;
        std::uint32_t loads = 0;
    };
    std::map<std::uint32_t, std::vector<LoadedLibrary>> libraries_; // by process id, in load order
};

} // namespace kv::devd
