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

// Declares a request's id, its name in log lines, its reply type and how many descriptors it carries.
#define KV_REQUEST(requestId, requestName, ReplyType, descriptors)                                           \
    static constexpr std::uint16_t id = requestId;                                                           \
    static constexpr const char* name = requestName;                                                         \
    static constexpr std::size_t descriptorCount = descriptors;                                              \
    using Reply = ReplyType;

// Declared in a file of their own, with the macro above; the lists below name them.
#include "platform/ipc/PhoneProtocol.h"

namespace kv::ipc {

inline constexpr std::uint32_t protocolVersion = 1;

// Error values with the handheld's numbers, as programs see them.
enum SystemError : std::uint32_t {
    errorSuccess = 0,
    errorFileNotFound = 2,
    errorAccessDenied = 5,
    errorInvalidHandle = 6,
    errorNotSupported = 50,
    errorFileExists = 80,
    errorNotEnoughMemory = 8,
    errorInvalidParameter = 87,
    errorInsufficientBuffer = 122,
    errorAlreadyExists = 183,
    errorBadExeFormat = 193,
    errorNotOwner = 288,
    errorInvalidWindowHandle = 1400,
    errorWindowOfOtherThread = 1408,
    errorHotKeyAlreadyRegistered = 1409,
    errorTimerNotFound = 1402,
    errorNotEnoughQuota = 1816,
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

// ---- windows, messages, timers and input ----------------------------------------------------

// A rectangle in screen pixels: left, top, width, height.
struct WireRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    KV_FIELDS(x, y, width, height)
};

// A message as a thread receives it. A sent one carries sendId and wants a ReplyMessage.
// treeQuery: devd asks for the window tree below `window`; answered with ReportWindowTree (sendId
// is the query), never handed to a window.
enum class DeliveryKind : std::uint8_t {
    none = 0,
    posted = 1,
    sent = 2,
    quit = 3,
    result = 4,
    treeQuery = 5
};
struct Delivery {
    std::uint8_t kind = 0; // DeliveryKind
    std::uint32_t error = errorSuccess;
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    std::uint32_t time = 0;
    std::uint32_t sendId = 0;
    std::uint32_t result = 0; // kind result: the answer to this thread's own send
    std::uint32_t ownSend = 0; // while sending: the send this thread waits on
    KV_FIELDS(kind, error, window, message, wParam, lParam, time, sendId, result, ownSend)
};
struct WindowReply {
    std::uint32_t error = errorSuccess;
    std::uint32_t window = 0; // 0: none
    KV_FIELDS(error, window)
};
struct ValueReply {
    std::uint32_t error = errorSuccess;
    std::uint32_t value = 0;
    KV_FIELDS(error, value)
};

struct CreateWindow {
    KV_REQUEST(30, "create_window", WindowReply, 0)
    std::u16string className;
    std::u16string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WireRect rect;
    std::uint32_t owner = 0;
    KV_FIELDS(className, title, style, exStyle, rect, owner)
};
// Calls that may activate or deactivate windows answer like SendMessage: messages devd queued for
// the caller's own windows (activation, focus) come first as sent ones, then the result (error; for
// ShowWindow, result 1 when the window was visible before).
struct DestroyWindow {
    KV_REQUEST(31, "destroy_window", Delivery, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
// Either name may be left out (matches any); names compare case-insensitively, as on the handheld.
struct FindWindow {
    KV_REQUEST(32, "find_window", WindowReply, 0)
    bool byClass = false;
    std::u16string className;
    bool byTitle = false;
    std::u16string title;
    KV_FIELDS(byClass, className, byTitle, title)
};
enum class WindowRelation : std::uint8_t { firstTopLevel = 0, nextSibling = 2, parent = 4, owner = 5 };
struct GetRelatedWindow {
    KV_REQUEST(33, "get_related_window", WindowReply, 0)
    std::uint32_t window = 0;
    std::uint8_t relation = 0; // WindowRelation
    KV_FIELDS(window, relation)
};
struct WindowInfoReply {
    std::uint32_t error = errorSuccess;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::u16string className;
    std::u16string title;
    WireRect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t parent = 0;
    std::uint32_t owner = 0;
    std::uint32_t procedure = 0;
    KV_FIELDS(error, processId, threadId, className, title, rect, style, exStyle, parent, owner, procedure)
};
struct GetWindowInfo {
    KV_REQUEST(34, "get_window_info", WindowInfoReply, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
struct SetWindowPos {
    KV_REQUEST(35, "set_window_pos", Delivery, 0)
    std::uint32_t window = 0;
    std::uint32_t insertAfter = 0; // a window, or the handheld's top/bottom/top-most/not-top-most values
    WireRect rect;
    std::uint32_t flags = 0; // the handheld's no-size, no-move, no-z-order, no-activate... bits
    KV_FIELDS(window, insertAfter, rect, flags)
};
struct ShowWindow {
    KV_REQUEST(36, "show_window", Delivery, 0)
    std::uint32_t window = 0;
    std::uint32_t command = 0; // the handheld's hide (0) / show values
    KV_FIELDS(window, command)
};
struct SetForegroundWindow {
    KV_REQUEST(37, "set_foreground_window", Delivery, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
struct GetForegroundWindow {
    KV_REQUEST(38, "get_foreground_window", WindowReply, 0)
    KV_FIELDS()
};
struct SetParentWindow {
    KV_REQUEST(39, "set_parent_window", WindowReply, 0) // window: the previous parent
    std::uint32_t window = 0;
    std::uint32_t parent = 0;
    KV_FIELDS(window, parent)
};
// index: the handheld's style (-16), extended style (-20) and window procedure (-4) slots.
struct SetWindowLong {
    KV_REQUEST(40, "set_window_long", ValueReply, 0) // value: the previous one
    std::uint32_t window = 0;
    std::int32_t index = 0;
    std::uint32_t value = 0;
    KV_FIELDS(window, index, value)
};
struct SetWindowText {
    KV_REQUEST(41, "set_window_text", ErrorReply, 0)
    std::uint32_t window = 0;
    std::u16string text;
    KV_FIELDS(window, text)
};

// window broadcastWindow reaches every top-level window.
inline constexpr std::uint32_t broadcastWindow = 0xffff;
struct PostMessage {
    KV_REQUEST(42, "post_message", ErrorReply, 0)
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    KV_FIELDS(window, message, wParam, lParam)
};
struct PostQuitMessage {
    KV_REQUEST(43, "post_quit_message", EmptyReply, 0)
    std::int32_t exitCode = 0;
    KV_FIELDS(exitCode)
};

// Waits for the next message (wait), or peeks (remove says whether it leaves the queue).
struct GetMessage {
    KV_REQUEST(44, "get_message", Delivery, 0)
    std::uint32_t window = 0; // 0: any of this thread's
    std::uint32_t first = 0;
    std::uint32_t last = 0; // first = last = 0: every message
    bool wait = true;
    bool remove = true;
    // The answer to the sent message handled last, given on the way (saves a round trip); 0: none.
    std::uint32_t answerSend = 0;
    std::uint32_t answerResult = 0;
    KV_FIELDS(window, first, last, wait, remove, answerSend, answerResult)
};
// Sends and waits: the reply is the result, or a message sent to this thread meanwhile, which
// the thread handles, answers with ReplyMessage and then waits on with AwaitSendResult.
struct SendMessage {
    KV_REQUEST(45, "send_message", Delivery, 0)
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    KV_FIELDS(window, message, wParam, lParam)
};
struct AwaitSendResult {
    KV_REQUEST(46, "await_send_result", Delivery, 0)
    std::uint32_t sendId = 0;
    std::uint32_t answerSend = 0; // as in GetMessage
    std::uint32_t answerResult = 0;
    KV_FIELDS(sendId, answerSend, answerResult)
};
struct ReplyMessage {
    KV_REQUEST(47, "reply_message", EmptyReply, 0)
    std::uint32_t sendId = 0;
    std::uint32_t result = 0;
    KV_FIELDS(sendId, result)
};
struct RegisterMessage {
    KV_REQUEST(48, "register_message", ValueReply, 0)
    std::u16string messageName;
    KV_FIELDS(messageName)
};

struct SetTimer {
    KV_REQUEST(49, "set_timer", ErrorReply, 0)
    std::uint32_t window = 0;
    std::uint32_t timerId = 0;
    std::uint32_t milliseconds = 0;
    KV_FIELDS(window, timerId, milliseconds)
};
struct KillTimer {
    KV_REQUEST(50, "kill_timer", ErrorReply, 0)
    std::uint32_t window = 0;
    std::uint32_t timerId = 0;
    KV_FIELDS(window, timerId)
};

struct InvalidateWindow {
    KV_REQUEST(51, "invalidate_window", ErrorReply, 0)
    std::uint32_t window = 0;
    bool whole = true; // else `rect`, in window coordinates
    WireRect rect;
    bool erase = true;
    KV_FIELDS(window, whole, rect, erase)
};
struct PaintReply {
    std::uint32_t error = errorSuccess;
    WireRect update; // in window coordinates; empty when nothing was invalid
    bool erase = false;
    KV_FIELDS(error, update, erase)
};
// Paints a window of another thread now: when it needs painting, its paint message is sent to
// the owner and the caller waits as for any send (answered like SendMessage); else done at once.
struct UpdateWindow {
    KV_REQUEST(62, "update_window", Delivery, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
// Takes the window's update region and validates it (begin paint, validate).
struct TakeUpdate {
    KV_REQUEST(52, "take_update", PaintReply, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};

struct RegisterHotKey {
    KV_REQUEST(53, "register_hot_key", ErrorReply, 0)
    std::uint32_t window = 0;
    std::uint32_t hotKeyId = 0;
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
    KV_FIELDS(window, hotKeyId, modifiers, virtualKey)
};
struct UnregisterHotKey {
    KV_REQUEST(54, "unregister_hot_key", ErrorReply, 0)
    std::uint32_t window = 0;
    std::uint32_t hotKeyId = 0;
    KV_FIELDS(window, hotKeyId)
};
// The handheld's "unregister function key": frees a key whoever registered it.
struct ReleaseFunctionKey {
    KV_REQUEST(55, "release_function_key", ErrorReply, 0)
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
    KV_FIELDS(modifiers, virtualKey)
};
// A program's keyboard event: flags as the handheld's key-event call (key up 0x2, silent 0x4).
struct KeyEvent {
    KV_REQUEST(56, "key_event", EmptyReply, 0)
    std::uint8_t virtualKey = 0;
    std::uint32_t flags = 0;
    KV_FIELDS(virtualKey, flags)
};

struct ScreenReply {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t dpi = 0;
    KV_FIELDS(width, height, dpi)
};
struct GetScreen {
    KV_REQUEST(57, "get_screen", ScreenReply, 0)
    KV_FIELDS()
};
// A window's shared pixels: a sealed memfd of height rows of stride 32-bit pixels, sent with the
// reply when error is errorSuccess. A new one is made whenever the window changes size.
struct SurfaceReply {
    static constexpr std::size_t descriptorCount = 1;
    std::uint32_t error = errorSuccess;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    KV_FIELDS(error, width, height, stride)
};
struct MapSurface {
    KV_REQUEST(58, "map_surface", SurfaceReply, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
// The composed screen as a program reads it (a screen capture): a fresh sealed memfd.
struct ReadScreen {
    KV_REQUEST(61, "read_screen", SurfaceReply, 0)
    KV_FIELDS()
};
// The shell's task bar: devd tells it with the registered message "SHELLHOOK" when a top-level
// window becomes the foreground window or goes away. One task bar at a time; the latest wins.
struct RegisterTaskBar {
    KV_REQUEST(90, "register_task_bar", ErrorReply, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};
// Pixels of the window's surface the client changed, in window coordinates.
struct ReportDamage {
    KV_REQUEST(59, "report_damage", ErrorReply, 0)
    std::uint32_t window = 0;
    WireRect area;
    KV_FIELDS(window, area)
};

// One child window of a process's window tree.
struct TreeNode {
    std::uint32_t window = 0;
    std::uint32_t parent = 0;
    std::uint32_t controlId = 0;
    std::u16string className;
    std::u16string text;
    WireRect rect; // in its parent's coordinates
    bool visible = false;
    bool enabled = false;
    // What the control itself knows: its style, whether it has the focus of its window, its check
    // state (-1 when it has none), a position (progress, trackbar), selected indexes and items.
    std::uint32_t style = 0;
    bool focused = false;
    std::int32_t checked = -1;
    std::int32_t value = 0;
    std::vector<std::int32_t> selection {};
    std::vector<std::u16string> items {};
    KV_FIELDS(window, parent, controlId, className, text, rect, visible, enabled, style, focused, checked,
        value, selection, items)
};
struct ReportWindowTree {
    KV_REQUEST(60, "report_window_tree", EmptyReply, 0)
    std::uint32_t queryId = 0;
    std::vector<TreeNode> nodes;
    KV_FIELDS(queryId, nodes)
};

// ---- device services: power, memory, wake-ups, notifications, sound, resets, radios --------

// The handheld's battery values: percentage 0-100 or 255 unknown, AC line 0 off, 1 on, 255 unknown.
inline constexpr std::uint8_t batteryPercentUnknown = 255;
struct PowerStatusReply {
    std::uint8_t acLineStatus = 0;
    std::uint8_t batteryFlag = 0;
    std::uint8_t batteryLifePercent = batteryPercentUnknown;
    KV_FIELDS(acLineStatus, batteryFlag, batteryLifePercent)
};
// Without refresh: the values as the last refreshing query saw them.
struct GetPowerStatus {
    KV_REQUEST(100, "get_power_status", PowerStatusReply, 0)
    bool refresh = true;
    KV_FIELDS(refresh)
};
struct MemoryStatusReply {
    std::uint32_t memoryLoad = 0; // percent in use
    std::uint32_t totalPhysical = 0;
    std::uint32_t availablePhysical = 0;
    KV_FIELDS(memoryLoad, totalPhysical, availablePhysical)
};
struct GetMemoryStatus {
    KV_REQUEST(101, "get_memory_status", MemoryStatusReply, 0)
    KV_FIELDS()
};
// Cumulative milliseconds the processor spent idle, on the tick timeline.
struct GetIdleTime {
    KV_REQUEST(102, "get_idle_time", ValueReply, 0)
    KV_FIELDS()
};
struct PowerStateReply {
    std::uint32_t error = errorSuccess;
    std::u16string stateName;
    std::uint32_t stateFlags = 0;
    KV_FIELDS(error, stateName, stateFlags)
};
struct GetPowerState {
    KV_REQUEST(103, "get_power_state", PowerStateReply, 0)
    KV_FIELDS()
};
// By name, or by flags when the name is empty (on 0x10000, suspend 0x200000...); options 0x1000 forces.
struct SetPowerState {
    KV_REQUEST(104, "set_power_state", ErrorReply, 0)
    std::u16string stateName;
    std::uint32_t stateFlags = 0;
    std::uint32_t options = 0;
    KV_FIELDS(stateName, stateFlags, options)
};
// Event 0 cancels every event registration of the program.
struct RunAppAtEvent {
    KV_REQUEST(105, "run_app_at_event", ErrorReply, 0)
    std::u16string modulePath;
    std::uint32_t event = 0;
    KV_FIELDS(modulePath, event)
};
// No time cancels the program's timed run.
struct RunAppAtTime {
    KV_REQUEST(106, "run_app_at_time", ErrorReply, 0)
    std::u16string modulePath;
    bool hasTime = false;
    std::int64_t localTimeMs = 0;
    KV_FIELDS(modulePath, hasTime, localTimeMs)
};

// One entry of the user-notification database: its trigger and its user part.
struct WireNotification {
    std::uint32_t triggerType = 0; // event 1, time 2, period 3, classic time 4
    std::uint32_t event = 0;
    std::u16string application;
    std::u16string arguments;
    std::int64_t startTimeMs = 0; // local time
    std::int64_t endTimeMs = 0;
    bool hasUserPart = false;
    std::uint32_t actionFlags = 0;
    std::u16string dialogTitle;
    std::u16string dialogText;
    std::u16string sound;
    std::uint32_t maxSound = 0;
    std::uint32_t reserved = 0;
    KV_FIELDS(triggerType, event, application, arguments, startTimeMs, endTimeMs, hasUserPart, actionFlags,
        dialogTitle, dialogText, sound, maxSound, reserved)
};
struct NotificationHandlesReply {
    std::vector<std::uint32_t> handles;
    KV_FIELDS(handles)
};
struct GetNotificationHandles {
    KV_REQUEST(107, "get_notification_handles", NotificationHandlesReply, 0)
    KV_FIELDS()
};
struct NotificationReply {
    std::uint32_t error = errorSuccess;
    WireNotification notification;
    KV_FIELDS(error, notification)
};
struct GetNotification {
    KV_REQUEST(108, "get_notification", NotificationReply, 0)
    std::uint32_t handle = 0;
    KV_FIELDS(handle)
};
// Handle 0 adds a notification; another rewrites that one. value: the handle, 0 on failure.
struct SetNotification {
    KV_REQUEST(109, "set_notification", ValueReply, 0)
    std::uint32_t handle = 0;
    WireNotification notification;
    KV_FIELDS(handle, notification)
};

// Plays a wave file synchronously: answered when it has played, on device time.
struct PlaySound {
    KV_REQUEST(110, "play_sound", ErrorReply, 0)
    std::u16string path;
    KV_FIELDS(path)
};
// The notification LED driver's settings request: LED `led` on (1) or off (0).
struct SetLed {
    KV_REQUEST(111, "set_led", ErrorReply, 0)
    std::uint32_t led = 0;
    std::uint32_t state = 0;
    KV_FIELDS(led, state)
};
struct GetLedCount {
    KV_REQUEST(112, "get_led_count", ValueReply, 0)
    KV_FIELDS()
};
struct SetCleanRebootFlag {
    KV_REQUEST(113, "set_clean_reboot_flag", EmptyReply, 0)
    KV_FIELDS()
};
// Restarts the device; never answered, since the caller ends with every other process.
struct Reboot {
    KV_REQUEST(114, "reboot", EmptyReply, 0)
    KV_FIELDS()
};

struct GetBluetoothMode {
    KV_REQUEST(115, "get_bluetooth_mode", ValueReply, 0)
    KV_FIELDS()
};
struct SetBluetoothMode {
    KV_REQUEST(116, "set_bluetooth_mode", ErrorReply, 0)
    std::uint32_t mode = 0; // off 0, connectable 1, discoverable 2
    KV_FIELDS(mode)
};

struct VersionReply {
    std::uint32_t platformId = 0;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    KV_FIELDS(platformId, majorVersion, minorVersion, buildNumber)
};
struct GetVersion {
    KV_REQUEST(117, "get_version", VersionReply, 0)
    KV_FIELDS()
};
struct WorkAreaReply {
    WireRect area;
    KV_FIELDS(area)
};
struct GetWorkArea {
    KV_REQUEST(118, "get_work_area", WorkAreaReply, 0)
    KV_FIELDS()
};
// flags: store (1) and announce to every window (2), as the handheld's system-parameter call.
struct SetWorkArea {
    KV_REQUEST(119, "set_work_area", ErrorReply, 0)
    WireRect area;
    std::uint32_t flags = 0;
    KV_FIELDS(area, flags)
};

struct SnapshotProcess {
    std::uint32_t processId = 0;
    std::uint32_t threadCount = 0;
    std::u16string modulePath;
    KV_FIELDS(processId, threadCount, modulePath)
};
struct ProcessSnapshotReply {
    std::vector<SnapshotProcess> processes;
    KV_FIELDS(processes)
};
struct SnapshotProcesses {
    KV_REQUEST(120, "snapshot_processes", ProcessSnapshotReply, 0)
    KV_FIELDS()
};
// The program file first, then the libraries in the order they were loaded.
struct ModuleSnapshotReply {
    std::uint32_t error = errorSuccess;
    std::vector<std::u16string> modules;
    KV_FIELDS(error, modules)
};
struct SnapshotModules {
    KV_REQUEST(121, "snapshot_modules", ModuleSnapshotReply, 0)
    std::uint32_t processId = 0;
    KV_FIELDS(processId)
};
// A library this process loaded (or unloaded) through the platform.
struct ReportModule {
    KV_REQUEST(122, "report_module", EmptyReply, 0)
    std::u16string path;
    bool loaded = true;
    KV_FIELDS(path, loaded)
};
struct OpenGameInput {
    KV_REQUEST(123, "open_game_input", ErrorReply, 0)
    KV_FIELDS()
};
struct CloseGameInput {
    KV_REQUEST(124, "close_game_input", ErrorReply, 0)
    KV_FIELDS()
};

using DeviceRequests = MessageList<Hello, GetTime, Sleep, RegisterThread, CancelThread, CreateProcess,
    TerminateProcess, GetExitCode, ReportExitCode, WaitForObject, CreateMutex, ReleaseMutex, CloseHandle,
    CreateWindow, DestroyWindow, FindWindow, GetRelatedWindow, GetWindowInfo, SetWindowPos, ShowWindow,
    SetForegroundWindow, GetForegroundWindow, SetParentWindow, SetWindowLong, SetWindowText, PostMessage,
    PostQuitMessage, GetMessage, SendMessage, AwaitSendResult, ReplyMessage, RegisterMessage, SetTimer,
    KillTimer, InvalidateWindow, TakeUpdate, UpdateWindow, RegisterHotKey, UnregisterHotKey,
    ReleaseFunctionKey, KeyEvent, GetScreen, MapSurface, ReportDamage, ReportWindowTree, ReadScreen,
    GetPowerStatus, GetMemoryStatus, GetIdleTime, GetPowerState, SetPowerState, RunAppAtEvent, RunAppAtTime,
    GetNotificationHandles, GetNotification, SetNotification, PlaySound, SetLed, GetLedCount,
    SetCleanRebootFlag, Reboot, GetBluetoothMode, SetBluetoothMode, GetVersion, GetWorkArea, SetWorkArea,
    SnapshotProcesses, SnapshotModules, ReportModule, OpenGameInput, CloseGameInput, RegisterTaskBar,
    LineInitialize, LineShutdown, LineGetDeviceCaps, LineOpen, LineClose, LineGetCalls, LineGetCallStatus,
    LineGetCallInfo, LineSetCallPrivilege, LineAnswer, LineDrop, LineTakeEvents>;
static_assert(idsUnique(DeviceRequests {}), "two device requests share an id");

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
    std::u16string powerState;
    std::uint8_t batteryPercent = 0;
    bool acOnline = false;
    std::uint64_t totalMemoryBytes = 0;
    std::uint64_t availableMemoryBytes = 0;
    KV_FIELDS(failure, profile, clockMode, tickCount, localTimeMs, processCount, powerState, batteryPercent,
        acOnline, totalMemoryBytes, availableMemoryBytes)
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

struct WindowEntry {
    std::uint32_t window = 0;
    std::uint32_t processId = 0;
    std::u16string className;
    std::u16string title;
    WireRect rect;
    bool visible = false;
    bool topMost = false;
    std::uint32_t zOrder = 0; // 0 is the top
    bool foreground = false;
    KV_FIELDS(window, processId, className, title, rect, visible, topMost, zOrder, foreground)
};
struct WindowListReply {
    std::string failure;
    std::vector<WindowEntry> windows;
    KV_FIELDS(failure, windows)
};
struct ListWindows {
    KV_REQUEST(11, "windows", WindowListReply, 0)
    KV_FIELDS()
};

// Stylus down and up at a screen pixel.
struct Tap {
    KV_REQUEST(12, "tap", ControlDone, 0)
    std::int32_t x = 0;
    std::int32_t y = 0;
    KV_FIELDS(x, y)
};
// A hardware key pressed and released.
struct PressKey {
    KV_REQUEST(13, "key", ControlDone, 0)
    std::uint8_t virtualKey = 0;
    KV_FIELDS(virtualKey)
};
struct TypeText {
    KV_REQUEST(14, "type", ControlDone, 0)
    std::u16string text;
    KV_FIELDS(text)
};

struct ScreenSizeReply {
    std::string failure;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    KV_FIELDS(failure, width, height)
};
enum class Orientation : std::uint8_t { toggle = 0, portrait = 1, landscape = 2 };
struct Rotate {
    KV_REQUEST(16, "rotate", ScreenSizeReply, 0)
    std::uint8_t orientation = 0; // Orientation
    KV_FIELDS(orientation)
};

struct WindowTreeReply {
    std::string failure;
    std::vector<TreeNode> nodes; // the top-level window first, then its children depth first
    KV_FIELDS(failure, nodes)
};
// Asks the process that owns a top-level window for its tree of child windows.
struct WindowTree {
    KV_REQUEST(17, "ui", WindowTreeReply, 0)
    std::uint32_t window = 0;
    KV_FIELDS(window)
};

// The viewer's live screen: held until the composed screen is no longer the one numbered
// `seenChange` (screens are numbered from 1), then answered with a still copy in a memfd.
struct ScreenImageReply {
    static constexpr std::size_t descriptorCount = 1;
    std::string failure;
    std::uint64_t change = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    KV_FIELDS(failure, change, width, height, stride)
};
struct WatchScreen {
    KV_REQUEST(40, "watch_screen", ScreenImageReply, 0)
    std::uint64_t seenChange = 0;
    KV_FIELDS(seenChange)
};

// One step of a stylus drag: down goes to the window under the point, which keeps the stylus
// until up.
enum class StylusPhase : std::uint8_t { down = 0, move = 1, up = 2 };
struct StylusEvent {
    KV_REQUEST(41, "stylus", ControlDone, 0)
    std::uint8_t phase = 0; // StylusPhase
    std::int32_t x = 0;
    std::int32_t y = 0;
    KV_FIELDS(phase, x, y)
};

// ---- control requests of the device services ------------------------------------------------

enum class PowerAction : std::uint8_t { off = 0, on = 1, press = 2 };
struct SetPower {
    KV_REQUEST(100, "power", ControlDone, 0)
    std::uint8_t action = 0; // PowerAction
    KV_FIELDS(action)
};
struct SetBattery {
    KV_REQUEST(101, "battery", ControlDone, 0)
    std::uint8_t percent = 0; // 0-100, or batteryPercentUnknown
    KV_FIELDS(percent)
};
struct SetAcLine {
    KV_REQUEST(102, "ac", ControlDone, 0)
    bool online = false;
    KV_FIELDS(online)
};
struct SetAvailableMemory {
    KV_REQUEST(103, "memory", ControlDone, 0)
    std::uint64_t availableBytes = 0;
    KV_FIELDS(availableBytes)
};
struct SetCpuLoad {
    KV_REQUEST(104, "cpu", ControlDone, 0)
    std::uint8_t percent = 0;
    KV_FIELDS(percent)
};
struct AlarmReply {
    std::string failure;
    std::uint32_t handle = 0;
    KV_FIELDS(failure, handle)
};
// A time notification with a dialog, as the clock, calendar and tasks programs add them.
struct AddAlarm {
    KV_REQUEST(105, "alarm", AlarmReply, 0)
    std::int64_t localTimeMs = 0;
    std::u16string title;
    std::u16string application;
    KV_FIELDS(localTimeMs, title, application)
};
struct NotificationEntry {
    std::uint32_t handle = 0;
    WireNotification notification;
    bool due = false;
    KV_FIELDS(handle, notification, due)
};
struct NotificationListReply {
    std::string failure;
    std::vector<NotificationEntry> notifications;
    KV_FIELDS(failure, notifications)
};
struct ListNotifications {
    KV_REQUEST(106, "notifications", NotificationListReply, 0)
    KV_FIELDS()
};
struct SoundEntry {
    std::uint32_t tickCount = 0;
    std::u16string path;
    std::string format; // empty when it did not play
    std::uint32_t durationMs = 0;
    std::string failure;
    KV_FIELDS(tickCount, path, format, durationMs, failure)
};
struct SoundListReply {
    std::string failure;
    std::vector<SoundEntry> sounds;
    KV_FIELDS(failure, sounds)
};
struct ListSounds {
    KV_REQUEST(107, "sounds", SoundListReply, 0)
    KV_FIELDS()
};
struct ResetDevice {
    KV_REQUEST(108, "reset", ControlDone, 0)
    bool hard = false;
    KV_FIELDS(hard)
};
struct BluetoothReply {
    std::string failure;
    std::uint32_t mode = 0;
    bool utilityLibrary = false; // else the tray-driven stack
    KV_FIELDS(failure, mode, utilityLibrary)
};
struct Bluetooth {
    KV_REQUEST(109, "bt", BluetoothReply, 0)
    bool set = false;
    std::uint32_t mode = 0;
    KV_FIELDS(set, mode)
};

using ControlRequests = MessageList<ControlHello, QueryStatus, Shutdown, RunProgram, ListProcesses,
    KillProcess, WaitProcess, AdvanceClock, SyncDevice, SetLocalTime, ListWindows, Tap, PressKey, TypeText,
    Rotate, WindowTree, WatchScreen, StylusEvent, SetPower, SetBattery, SetAcLine, SetAvailableMemory,
    SetCpuLoad, AddAlarm, ListNotifications, ListSounds, ResetDevice, Bluetooth, PhoneCall>;
static_assert(idsUnique(ControlRequests {}), "two control requests share an id");

} // namespace kv::ipc
