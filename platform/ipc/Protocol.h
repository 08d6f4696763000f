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

// Declares a request's id, its name in log lines, its reply type and how many descriptors it carries.
#define KV_REQUEST(requestId, requestName, ReplyType, descriptors)                                           \
    static constexpr std::uint16_t id = requestId;                                                           \
    static constexpr const char* name = requestName;                                                         \
    static constexpr std::size_t descriptorCount = descriptors;                                              \
    using Reply = ReplyType;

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
    errorBadExeFormat = 193,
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
    KV_REQUEST(1, "hello", HelloReply, 0)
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
    KV_REQUEST(2, "get_time", TimeReply, 0)
    KV_FIELDS()
};

struct Sleep {
    KV_REQUEST(3, "sleep", EmptyReply, 0)
    std::uint32_t milliseconds = 0;
    KV_FIELDS(milliseconds)
};

struct RegisterThreadReply {
    std::uint32_t threadId = 0;
    KV_FIELDS(threadId)
};
// Announces a thread about to start, so devd counts it as busy until it connects or is dropped.
struct RegisterThread {
    KV_REQUEST(4, "register_thread", RegisterThreadReply, 0)
    KV_FIELDS()
};
// A registered thread that could not be started after all.
struct CancelThread {
    KV_REQUEST(5, "cancel_thread", ErrorReply, 0)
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
    KV_REQUEST(6, "create_process", CreateProcessReply, 0)
    std::u16string modulePath;
    std::u16string commandLine;
    KV_FIELDS(modulePath, commandLine)
};

struct TerminateProcess {
    KV_REQUEST(7, "terminate_process", ErrorReply, 0)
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
    KV_REQUEST(8, "get_exit_code", ExitCodeReply, 0)
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

// The exit code the program gives (32 bits, where the host keeps only 8), sent just before it exits.
struct ReportExitCode {
    KV_REQUEST(9, "report_exit_code", EmptyReply, 0)
    std::uint32_t exitCode = 0;
    KV_FIELDS(exitCode)
};

struct WaitReply {
    std::uint32_t result = waitFailed;
    std::uint32_t error = errorSuccess;
    KV_FIELDS(result, error)
};
struct WaitForObject {
    KV_REQUEST(10, "wait_for_object", WaitReply, 0)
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
    KV_REQUEST(11, "create_mutex", CreateMutexReply, 0)
    std::u16string mutexName; // empty: unnamed
    bool initialOwner = false;
    KV_FIELDS(mutexName, initialOwner)
};

struct ReleaseMutex {
    KV_REQUEST(12, "release_mutex", ErrorReply, 0)
    std::uint32_t handle = 0;
    KV_FIELDS(handle)
};

struct CloseHandle {
    KV_REQUEST(13, "close_handle", ErrorReply, 0)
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
    KV_REQUEST(1, "control_hello", ControlDone, 0)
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
    KV_REQUEST(2, "status", StatusReply, 0)
    KV_FIELDS()
};

struct Shutdown {
    KV_REQUEST(3, "shutdown", ControlDone, 0)
    KV_FIELDS()
};

struct RunReply {
    std::string failure;
    std::uint32_t processId = 0;
    KV_FIELDS(failure, processId)
};
struct RunProgram {
    KV_REQUEST(4, "run", RunReply, 0)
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
    KV_REQUEST(5, "processes", ProcessListReply, 0)
    KV_FIELDS()
};

struct KillProcess {
    KV_REQUEST(6, "kill", ControlDone, 0)
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

struct ExitReply {
    std::string failure;
    std::int32_t exitCode = 0;
    KV_FIELDS(failure, exitCode)
};
struct WaitProcess {
    KV_REQUEST(7, "wait", ExitReply, 0)
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};

struct AdvanceClock {
    KV_REQUEST(8, "advance", ControlDone, 0)
    std::uint64_t milliseconds = 0;
    KV_FIELDS(milliseconds)
};

struct SyncDevice {
    KV_REQUEST(9, "sync", ControlDone, 0)
    KV_FIELDS()
};

struct SetLocalTime {
    KV_REQUEST(10, "set_local_time", ControlDone, 0)
    std::int64_t localTimeMs = 0;
    KV_FIELDS(localTimeMs)
};

using ControlRequests = MessageList<ControlHello, QueryStatus, Shutdown, RunProgram, ListProcesses,
    KillProcess, WaitProcess, AdvanceClock, SyncDevice, SetLocalTime>;

} // namespace kv::ipc
