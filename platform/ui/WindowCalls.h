#pragma once

// The window calls of the platform, as device programs make them: windows of any process by id,
// messages, timers, painting, hot keys and keyboard events. Failures return 0 or false and leave
// the reason in lastError(), as the handheld does. Without a device every call fails.

#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv::ui {

using WindowId = std::uint32_t;

// The handheld's error value of this thread's last failed window call.
std::uint32_t lastError();
namespace detail {
    void setLastError(std::uint32_t error);
} // namespace detail

struct WindowCreation {
    std::u16string className;
    std::u16string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    gfx::Rect rect;
    WindowId owner = 0;
};

struct WindowInfo {
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::u16string className;
    std::u16string title;
    gfx::Rect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WindowId parent = 0;
    WindowId owner = 0;
    std::uint32_t procedure = 0;
};

WindowId createWindow(const WindowCreation& creation);
bool destroyWindow(WindowId window);
WindowId findWindow(
    const std::optional<std::u16string>& className, const std::optional<std::u16string>& title);
// The top of the z-order (the desktop's first child), and the window below another.
WindowId firstWindow();
WindowId nextWindow(WindowId window);
std::optional<WindowInfo> windowInfo(WindowId window);
bool setWindowPos(WindowId window, WindowId insertAfter, const gfx::Rect& rect, std::uint32_t flags);
// True when the window was visible before, as the handheld's show call answers.
bool showWindow(WindowId window, std::uint32_t command);
bool setForegroundWindow(WindowId window);
WindowId foregroundWindow();
// The previous parent; 0 with lastError() set on failure.
WindowId setParent(WindowId window, WindowId parent);
// The previous value; 0 with lastError() set on failure.
std::uint32_t setWindowLong(WindowId window, std::int32_t index, std::uint32_t value);
bool setWindowText(WindowId window, const std::u16string& text);

bool postMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
// Waits for the window's thread to handle it; messages sent to this thread meanwhile are handled.
std::uint32_t sendMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
void postQuitMessage(std::int32_t exitCode);
std::uint32_t registerMessage(const std::u16string& name);

bool setTimer(WindowId window, std::uint32_t timerId, std::uint32_t milliseconds);
bool killTimer(WindowId window, std::uint32_t timerId);

bool invalidate(WindowId window, bool erase = true);
bool invalidate(WindowId window, const gfx::Rect& area, bool erase = true);
// Takes the update rectangle and validates the window (what begin-paint does first).
std::optional<gfx::Rect> takeUpdate(WindowId window);
// Marks the whole window as painted.
bool validate(WindowId window);
// Paints the window now, if any of it needs painting; another thread's window is painted by its
// owner before this returns.
bool updateWindow(WindowId window);

// The screen's current size in pixels (it turns with the device).
gfx::Rect screenRect();

bool registerHotKey(WindowId window, std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtualKey);
bool unregisterHotKey(WindowId window, std::uint32_t id);
// The handheld's "unregister function key": frees a key from whoever registered it.
bool unregisterFunctionKey(std::uint32_t modifiers, std::uint32_t virtualKey);
// The key-event call: flags keyEventKeyUp, keyEventSilent.
void keyEvent(std::uint8_t virtualKey, std::uint32_t flags);

} // namespace kv::ui
