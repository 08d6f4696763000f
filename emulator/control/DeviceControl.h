#pragma once

// The typed control interface of a running device: what devctl, the test harness and
// later the viewer call. It speaks the wire protocol to devd as a privileged client.

#include "emulator/control/ControlResult.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::emu {

// Fixed places inside a device folder.
namespace devicePaths {
    inline std::filesystem::path root(const std::filesystem::path& dir)
    {
        return dir / "root";
    }
    inline std::filesystem::path storageCard(const std::filesystem::path& dir)
    {
        return dir / "storage-card";
    }
    inline std::filesystem::path registry(const std::filesystem::path& dir)
    {
        return dir / "registry.db";
    }
    inline std::filesystem::path pimDatabase(const std::filesystem::path& dir)
    {
        return dir / "pim.db";
    }
    inline std::filesystem::path profile(const std::filesystem::path& dir)
    {
        return dir / "device.json";
    }
    inline std::filesystem::path deviceSocket(const std::filesystem::path& dir)
    {
        return dir / "run" / "device.sock";
    }
    inline std::filesystem::path controlSocket(const std::filesystem::path& dir)
    {
        return dir / "run" / "control.sock";
    }
    inline std::filesystem::path logFolder(const std::filesystem::path& dir)
    {
        return dir / "log";
    }
} // namespace devicePaths

enum class ClockMode { real, manual };

struct DeviceStatus {
    std::string profile; // "vga", "qvga", "square"
    ClockMode clockMode = ClockMode::manual;
    std::uint32_t tickCount = 0; // milliseconds since boot, device clock
    std::int64_t localTimeMs = 0; // device local time, milliseconds since 1970-01-01 (as if UTC)
    std::uint32_t processCount = 0;
    std::u16string powerState; // "on", "unattended" or "suspend"
    std::uint8_t batteryPercent = 0; // 0-100, 255 unknown
    bool acOnline = false;
    std::uint64_t totalMemoryBytes = 0;
    std::uint64_t availableMemoryBytes = 0;
};

enum class PowerAction { off, on, press };

// One entry of the user-notification database.
struct NotificationSummary {
    std::uint32_t handle = 0;
    std::u16string application;
    std::u16string title;
    std::int64_t startLocalTimeMs = 0;
    bool due = false;
};

// One play call: the format and duration it played with, or why nothing played.
struct SoundPlayed {
    std::uint32_t tickCount = 0;
    std::u16string path;
    std::string format;
    std::uint32_t durationMs = 0;
    std::string failure;
};

struct BluetoothState {
    std::uint32_t mode = 0; // off 0, connectable 1, discoverable 2
    bool utilityLibrary = false; // else the tray-driven stack
};

enum class CallAction { show, incoming, answer, end, missed, busy };

// The cellular line as the console sees it: the call in progress, if any.
struct CallState {
    bool phone = false; // the profile has a cellular line
    std::uint32_t call = 0; // 0: none
    std::uint32_t state = 0; // the line's call state (offering 0x2, connected 0x100, ...)
    std::u16string number; // empty: withheld
};

struct ProcessInfo {
    std::uint32_t pid = 0; // device process id
    std::u16string modulePath; // device path of the program
    std::u16string commandLine;
    std::uint32_t threadCount = 0;
};

// A top-level window as devd sees it; zOrder 0 is the top.
struct WindowSummary {
    std::uint32_t id = 0;
    std::uint32_t pid = 0;
    std::u16string className;
    std::u16string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool topMost = false;
    std::uint32_t zOrder = 0;
    bool foreground = false;
};

// One window of a process's window tree: the top-level window, then its children depth first.
struct WindowNode {
    std::uint32_t id = 0;
    std::uint32_t parent = 0;
    std::uint32_t controlId = 0;
    std::u16string className;
    std::u16string text;
    int x = 0; // in the parent's coordinates; the top-level window's on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool enabled = false;
    // What the control knows of itself: style bits, focus within its window, check state (-1:
    // none), a position (caret, progress, trackbar), selected indexes and items in order.
    std::uint32_t style = 0;
    bool focused = false;
    std::int32_t checked = -1;
    std::int32_t value = 0;
    std::vector<std::int32_t> selection;
    std::vector<std::u16string> items;
};

class DeviceControl {
public:
    // Connects to the control socket of the device in `deviceDir`.
    static ControlResult<std::unique_ptr<DeviceControl>> connect(const std::filesystem::path& deviceDir);

    virtual ~DeviceControl() = default;

    virtual ControlResult<DeviceStatus> status() = 0;
    virtual ControlStatus shutdown() = 0; // devd ends every process and exits
    virtual ControlResult<std::uint32_t> run(
        const std::u16string& devicePath, const std::u16string& commandLine)
        = 0;
    virtual ControlResult<std::vector<ProcessInfo>> processes() = 0;
    virtual ControlStatus kill(std::uint32_t pid) = 0;
    // Waits (real time) until the process exits and gives its exit code; fails for unknown ids.
    virtual ControlResult<std::int32_t> wait(std::uint32_t pid) = 0;
    // Manual clock only: settle, move deadline by deadline up to now + duration, settle again.
    virtual ControlStatus advance(std::chrono::milliseconds duration) = 0;
    // Settle without moving time.
    virtual ControlStatus sync() = 0;
    virtual ControlStatus setLocalTime(std::int64_t localTimeMs) = 0;

    // Top-level windows in z-order, top first.
    virtual ControlResult<std::vector<WindowSummary>> windows() = 0;
    // Stylus down and up at a screen pixel, to the top-most visible, enabled window there.
    virtual ControlStatus tap(int x, int y) = 0;
    // A key pressed and released: to a hot key that holds it, else to the focus window.
    virtual ControlStatus key(std::uint8_t virtualKey) = 0;
    // Characters to the focus window.
    virtual ControlStatus type(const std::u16string& text) = 0;

    struct ScreenSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    // Composes the screen and writes it as PNG to a host file.
    virtual ControlResult<ScreenSize> screenshot(const std::filesystem::path& file) = 0;
    enum class Orientation { toggle, portrait, landscape };
    // Turns the screen; every window hears of the setting change. The size afterwards.
    virtual ControlResult<ScreenSize> rotate(Orientation orientation) = 0;
    // Asks the owner of a top-level window for its window tree; waits until the owner answers.
    virtual ControlResult<std::vector<WindowNode>> windowTree(std::uint32_t window) = 0;

    // A top-level window by id, or by its exact title when `text` is not a number.
    ControlResult<std::uint32_t> findWindow(const std::string& text);
    // Taps the centre of a control of a top-level window, found by control id in its window tree;
    // fails when there is no such control or it is hidden or disabled.
    ControlStatus tapControl(std::uint32_t window, std::uint32_t controlId);

    // The composed screen, rows packed, each pixel 0x00RRGGBB as surfaces hold them; `change`
    // numbers it (from 1).
    struct ScreenImage {
        std::uint64_t change = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint32_t> pixels;
    };
    // Waits until the composed screen is no longer the one numbered `seenChange` (0: at once) and
    // gives the screen as it is then.
    virtual ControlResult<ScreenImage> watchScreen(std::uint64_t seenChange) = 0;
    enum class StylusPhase { down, move, up };
    // One step of a drag: down goes to the window under the point, which keeps the stylus until up.
    virtual ControlStatus stylus(StylusPhase phase, int x, int y) = 0;
    // Ends the connection; safe from any thread, and a call blocked in another thread then fails.
    virtual void disconnect() = 0;
    // Device services (ServiceControl.cpp).
    virtual ControlStatus power(PowerAction action) = 0;
    virtual ControlStatus setBattery(std::uint8_t percent) = 0;
    virtual ControlStatus setAcLine(bool online) = 0;
    virtual ControlStatus setAvailableMemory(std::uint64_t bytes) = 0;
    virtual ControlStatus setCpuLoad(std::uint8_t percent) = 0;
    // A time notification with a dialog; application empty: the clock's. Gives its handle.
    virtual ControlResult<std::uint32_t> addAlarm(
        std::int64_t localTimeMs, const std::u16string& title, const std::u16string& application)
        = 0;
    virtual ControlResult<std::vector<NotificationSummary>> notifications() = 0;
    virtual ControlResult<std::vector<SoundPlayed>> sounds() = 0;
    virtual ControlStatus reset(bool hard) = 0;
    // Shows the radio, after setting its mode when one is given.
    virtual ControlResult<BluetoothState> bluetooth(std::optional<std::uint32_t> mode) = 0;
    // Telephony (PhoneControl.cpp): rings, answers, ends or shows the call. An empty number rings
    // with the caller id withheld; `data` rings a data call.
    virtual ControlResult<CallState> phoneCall(CallAction action, const std::u16string& number, bool data)
        = 0;
};

} // namespace kv::emu
