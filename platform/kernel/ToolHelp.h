#pragma once

// Tool-help snapshots: the device's processes, and the modules of one process (its program file,
// then the libraries it loaded through the platform), each with its full device path as the file
// system spells it. Also the module path of any process by its id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::kernel {

struct ProcessEntry {
    std::uint32_t processId = 0;
    std::uint32_t threadCount = 0;
    std::u16string exeFile; // the program's full device path
};

struct ModuleEntry {
    std::uint32_t processId = 0;
    std::u16string modulePath;
};

// Empty without a device.
std::vector<ProcessEntry> snapshotProcesses();
// nullopt for an unknown or ended process, or without a device.
std::optional<std::vector<ModuleEntry>> snapshotModules(std::uint32_t processId);
// The program file of a process; nullopt when unknown.
std::optional<std::u16string> processModulePath(std::uint32_t processId);

} // namespace kv::kernel
