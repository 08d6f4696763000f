#pragma once

// Processes as device programs see them: who am I, start another program by device path,
// wait for it, end it. Results carry the handheld's error values.

#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::kernel {

// The handheld's error values that programs test for.
using kv::ipc::errorAccessDenied;
using kv::ipc::errorAlreadyExists;
using kv::ipc::errorBadExeFormat;
using kv::ipc::errorFileNotFound;
using kv::ipc::errorInvalidHandle;
using kv::ipc::errorInvalidParameter;
using kv::ipc::errorNotOwner;
using kv::ipc::errorNotSupported;
using kv::ipc::errorSuccess;
using kv::ipc::stillActive;

inline constexpr const char* commandLineVariable = "KV_COMMAND_LINE";

enum class WaitResult : std::uint32_t {
    signalled = kv::ipc::waitObject0,
    abandoned = kv::ipc::waitAbandoned,
    timedOut = kv::ipc::waitTimeout,
    failed = kv::ipc::waitFailed,
};

std::uint32_t currentProcessId();
std::uint32_t currentThreadId();
// The arguments the program was started with (not its own path), as the handheld passes them.
std::u16string commandLine();

struct ProcessStart {
    std::uint32_t error = errorSuccess;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    explicit operator bool() const { return error == errorSuccess; }
};
// Starts the program at a device path (`\Windows\cprog.exe`); needs a device.
ProcessStart createProcess(std::u16string_view modulePath, std::u16string_view commandLine);

// Waits (device time) until the process ends; `timeoutMs` may be kv::kernel::infinite.
WaitResult waitForProcess(std::uint32_t processId, std::uint32_t timeoutMs);
bool terminateProcess(std::uint32_t processId, std::uint32_t exitCode);
// stillActive while it runs; nullopt for an unknown process.
std::optional<std::uint32_t> exitCodeOfProcess(std::uint32_t processId);
// Ends this process with a full 32-bit exit code (the host keeps only 8 bits of a normal exit).
[[noreturn]] void exitProcess(std::uint32_t exitCode);

} // namespace kv::kernel
