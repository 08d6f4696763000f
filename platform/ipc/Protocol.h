#pragma once

// The wire protocol between devd and its clients, declared once. Each request names its
// id, its reply type, the descriptors it carries and its fields; encoders, decoders and the
// server's handler table are all derived from these declarations and the two lists at the end.
//
// Two sockets speak it: the device socket (one connection per device thread) and the control
// socket (devctl, the test harness). A request whose answer must wait (sleep, wait for an object,
// later: get message) is held by devd, which replies when it can.

#include "platform/ipc/MessageCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::ipc {

inline constexpr std::uint32_t protocolVersion = 1;

// Error values with the handheld's numbers, as programs see them.
enum SystemError : std::uint32_t {
    errorSuccess = 0,
    errorFileNotFound = 2,
    errorAccessDenied = 5,
    errorInvalidHandle = 6,
    errorNotSupported = 50,
    errorNotEnoughMemory = 8,
    errorInvalidParameter = 87,
    errorAlreadyExists = 183,
    errorNotOwner = 288,
};

// Wait outcomes with the handheld's values.
inline constexpr std::uint32_t waitObject0 = 0;
inline constexpr std::uint32_t waitAbandoned = 0x80;
inline constexpr std::uint32_t waitTimeout = 0x102;
inline constexpr std::uint32_t waitFailed = 0xffffffff;
inline constexpr std::uint32_t infiniteTimeout = 0xffffffff;
inline constexpr std::uint32_t stillActive = 259;

enum class WaitObjectKind : std::uint8_t { process = 1, thread = 2, mutex = 3 };

// ---- device socket: requests from device threads -------------------------------------------

struct EmptyReply {
    KV_FIELDS()
};
struct ErrorReply {
    std::uint32_t error = errorSuccess;
    KV_FIELDS(error)
};

struct HelloReply {
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    KV_FIELDS(processId, threadId)
};
// First message of every connection. threadId 0: the process's main thread, or a thread the
// platform did not create; otherwise the id registerThread gave out for this thread.
struct Hello {
    static constexpr std::uint16_t id = 1;
    static constexpr const char* name = "hello";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = HelloReply;
    std::uint32_t version = protocolVersion;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    KV_FIELDS(version, processId, threadId)
};

struct TimeReply {
    std::uint32_t tickCount = 0;
    std::int64_t localTimeMs = 0; // milliseconds since 1970-01-01, local wall time
    std::int64_t systemTimeMs = 0; // the same in UTC
    KV_FIELDS(tickCount, localTimeMs, systemTimeMs)
};
struct GetTime {
    static constexpr std::uint16_t id = 2;
    static constexpr const char* name = "get_time";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = TimeReply;
    KV_FIELDS()
};

struct Sleep {
    static constexpr std::uint16_t id = 3;
    static constexpr const char* name = "sleep";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = EmptyReply;
    std::uint32_t milliseconds = 0;
    KV_FIELDS(milliseconds)
};

struct RegisterThreadReply {
    std::uint32_t threadId = 0;
    KV_FIELDS(threadId)
};
// Announces a thread about to start, so devd counts it as busy until it connects or is dropped.
struct RegisterThread {
    static constexpr std::uint16_t id = 4;
    static constexpr const char* name = "register_thread";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = RegisterThreadReply;
    KV_FIELDS()
};
// A registered thread that could not be started after all.
struct CancelThread {
    static constexpr std::uint16_t id = 5;
    static constexpr const char* name = "cancel_thread";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ErrorReply;
    std::uint32_t threadId = 0;
    KV_FIELDS(threadId)
};

struct CreateProcessReply {
    std::uint32_t error = errorSuccess;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    KV_FIELDS(error, processId, threadId)
};
struct CreateProcess {
    static constexpr std::uint16_t id = 6;
    static constexpr const char* name = "create_process";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = CreateProcessReply;
    std::u16string modulePath;
    std::u16string commandLine;
    KV_FIELDS(modulePath, commandLine)
};

struct TerminateProcess {
    static constexpr std::uint16_t id = 7;
    static constexpr const char* name = "terminate_process";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ErrorReply;
    std::uint32_t processId = 0;
    std::uint32_t exitCode = 0;
    KV_FIELDS(processId, exitCode)
};

struct ExitCodeReply {
    std::uint32_t error = errorSuccess;
    std::uint32_t exitCode = 0; // stillActive while running
    KV_FIELDS(error, exitCode)
};
struct GetExitCode {
    static constexpr std::uint16_t id = 8;
    static constexpr const char* name = "get_exit_code";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ExitCodeReply;
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

// The exit code the program gives (32 bits, where the host keeps only 8), sent just before it exits.
struct ReportExitCode {
    static constexpr std::uint16_t id = 9;
    static constexpr const char* name = "report_exit_code";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = EmptyReply;
    std::uint32_t exitCode = 0;
    KV_FIELDS(exitCode)
};

struct WaitReply {
    std::uint32_t result = waitFailed;
    std::uint32_t error = errorSuccess;
    KV_FIELDS(result, error)
};
struct WaitForObject {
    static constexpr std::uint16_t id = 10;
    static constexpr const char* name = "wait_for_object";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = WaitReply;
    std::uint8_t kind = 0; // WaitObjectKind
    std::uint32_t objectId = 0;
    std::uint32_t timeoutMs = infiniteTimeout;
    KV_FIELDS(kind, objectId, timeoutMs)
};

struct CreateMutexReply {
    std::uint32_t error = errorSuccess; // errorAlreadyExists still gives a handle
    std::uint32_t handle = 0;
    KV_FIELDS(error, handle)
};
struct CreateMutex {
    static constexpr std::uint16_t id = 11;
    static constexpr const char* name = "create_mutex";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = CreateMutexReply;
    std::u16string mutexName; // empty: unnamed
    bool initialOwner = false;
    KV_FIELDS(mutexName, initialOwner)
};

struct ReleaseMutex {
    static constexpr std::uint16_t id = 12;
    static constexpr const char* name = "release_mutex";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ErrorReply;
    std::uint32_t handle = 0;
    KV_FIELDS(handle)
};

struct CloseHandle {
    static constexpr std::uint16_t id = 13;
    static constexpr const char* name = "close_handle";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ErrorReply;
    std::uint32_t handle = 0;
    KV_FIELDS(handle)
};

using DeviceRequests = MessageList<Hello, GetTime, Sleep, RegisterThread, CancelThread, CreateProcess,
    TerminateProcess, GetExitCode, ReportExitCode, WaitForObject, CreateMutex, ReleaseMutex, CloseHandle>;

// ---- control socket: requests from devctl and the test harness -----------------------------

// Every control reply leads with `failure`: empty on success, else a one-line reason.
struct ControlDone {
    std::string failure;
    KV_FIELDS(failure)
};

struct ControlHello {
    static constexpr std::uint16_t id = 1;
    static constexpr const char* name = "control_hello";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    std::uint32_t version = protocolVersion;
    KV_FIELDS(version)
};

struct StatusReply {
    std::string failure;
    std::string profile;
    std::uint8_t clockMode = 0; // 0 real, 1 manual
    std::uint32_t tickCount = 0;
    std::int64_t localTimeMs = 0;
    std::uint32_t processCount = 0;
    KV_FIELDS(failure, profile, clockMode, tickCount, localTimeMs, processCount)
};
struct QueryStatus {
    static constexpr std::uint16_t id = 2;
    static constexpr const char* name = "status";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = StatusReply;
    KV_FIELDS()
};

struct Shutdown {
    static constexpr std::uint16_t id = 3;
    static constexpr const char* name = "shutdown";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    KV_FIELDS()
};

struct RunReply {
    std::string failure;
    std::uint32_t processId = 0;
    KV_FIELDS(failure, processId)
};
struct RunProgram {
    static constexpr std::uint16_t id = 4;
    static constexpr const char* name = "run";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = RunReply;
    std::u16string modulePath;
    std::u16string commandLine;
    KV_FIELDS(modulePath, commandLine)
};

struct ProcessEntry {
    std::uint32_t processId = 0;
    std::u16string modulePath;
    std::u16string commandLine;
    std::uint32_t threadCount = 0;
    KV_FIELDS(processId, modulePath, commandLine, threadCount)
};
struct ProcessListReply {
    std::string failure;
    std::vector<ProcessEntry> processes;
    KV_FIELDS(failure, processes)
};
struct ListProcesses {
    static constexpr std::uint16_t id = 5;
    static constexpr const char* name = "processes";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ProcessListReply;
    KV_FIELDS()
};

struct KillProcess {
    static constexpr std::uint16_t id = 6;
    static constexpr const char* name = "kill";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

struct ExitReply {
    std::string failure;
    std::int32_t exitCode = 0;
    KV_FIELDS(failure, exitCode)
};
struct WaitProcess {
    static constexpr std::uint16_t id = 7;
    static constexpr const char* name = "wait";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ExitReply;
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

struct AdvanceClock {
    static constexpr std::uint16_t id = 8;
    static constexpr const char* name = "advance";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    std::uint64_t milliseconds = 0;
    KV_FIELDS(milliseconds)
};

struct SyncDevice {
    static constexpr std::uint16_t id = 9;
    static constexpr const char* name = "sync";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    KV_FIELDS()
};

struct SetLocalTime {
    static constexpr std::uint16_t id = 10;
    static constexpr const char* name = "set_local_time";
    static constexpr std::size_t descriptorCount = 0;
    using Reply = ControlDone;
    std::int64_t localTimeMs = 0;
    KV_FIELDS(localTimeMs)
};

using ControlRequests = MessageList<ControlHello, QueryStatus, Shutdown, RunProgram, ListProcesses,
    KillProcess, WaitProcess, AdvanceClock, SyncDevice, SetLocalTime>;

} // namespace kv::ipc
