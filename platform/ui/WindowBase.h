#pragma once

// What every window object of the class library shares, top-level window or control: id, class
// name, text, style, the children in z-order, and the one entry of every message, which hands it
// to the virtual handlers. A class overrides the handlers it cares about; a message nobody handles
// gets the default procedure, which does what the handheld's does.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ipc/Protocol.h"
#include "platform/ui/ControlRequests.h"
#include "platform/ui/WindowCalls.h"
#include "platform/ui/WindowScrollBars.h"

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv::ui {

class Control;
class Window;

class WindowBase {
public:
    virtual ~WindowBase();
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    WindowId id() const { return id_; }
    bool alive() const { return id_ != 0; }
    WindowBase* parent() const { return parent_; }
    // Top of the z-order first, which is creation order; Tab order follows it.
    const std::vector<Control*>& children() const { return children_; }
    const std::u16string& className() const { return className_; }
    const std::u16string& text() const { return text_; }
    std::uint32_t style() const { return style_; }
    bool isVisible() const;
    bool isEnabled() const;
    bool ownedByThisThread() const { return owner_ == std::this_thread::get_id(); }

    // The top-level window this one belongs to (itself for a window); nullptr once it is gone.
    virtual Window* topLevel() = 0;
    // The first control with this id below this window, depth first; nullptr when none.
    Control* findControl(std::uint32_t controlId) const;

    virtual bool setText(const std::u16string& text) = 0;
    virtual bool enable(bool enabled) = 0;
    virtual bool show(std::uint32_t command) = 0;
    virtual bool post(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) = 0;
    virtual std::uint32_t send(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) = 0;
    virtual bool setTimer(std::uint32_t timerId, std::uint32_t milliseconds) = 0;
    virtual bool killTimer(std::uint32_t timerId) = 0;
    virtual bool invalidate(bool erase = true) = 0;
    // Ends the window: its destroy handler runs (the derived class's too), then its children go,
    // then the window. False when it was not alive.
    virtual bool destroyWindow() = 0;

    // The one entry of every message: calls the handler for it.
    virtual std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // The handheld's default processing of a message.
    std::uint32_t defaultProcedure(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

    // The window's own scroll bars (scrollBarKind::horizontal or vertical). Setting the range or
    // page shows the bar when there is something to scroll and hides it when not, unless the mask
    // asks to keep it; the scroll-bar style bits follow. The new position.
    int setScrollInfo(int bar, const ScrollInfo& info, bool redraw = true);
    std::optional<ScrollInfo> scrollInfo(int bar) const;
    int scrollPosition(int bar) const;
    // The position before.
    int setScrollPosition(int bar, int position, bool redraw = true);
    bool setScrollRange(int bar, int minimum, int maximum, bool redraw = true);

    // The children as the window tree reports them, depth first, each after its parent.
    void describeChildren(std::vector<ipc::TreeNode>& nodes) const;
    // Extra state for the window tree (check, selection, items); the base fills what it knows.
    virtual void describe(ipc::TreeNode& node) const;

protected:
    WindowBase() = default;

    virtual void onCreate() { }
    virtual void onDestroy() { }
    // Draws the window; `update` is the part that needs it. What is drawn goes to devd as damage.
    virtual void onPaint(gfx::DeviceContext&, const gfx::Rect&) { }
    virtual void onTimer(std::uint32_t) { }
    virtual void onKeyDown(std::uint32_t) { }
    virtual void onKeyUp(std::uint32_t) { }
    virtual void onChar(char16_t) { }
    virtual void onStylusDown(int, int) { }
    virtual void onStylusUp(int, int) { }
    virtual void onStylusMove(int, int) { }
    virtual void onActivate(std::uint32_t, WindowId) { }
    virtual void onSetFocus(WindowId) { }
    virtual void onKillFocus(WindowId) { }
    virtual void onEnable(bool) { }
    virtual void onSize(int, int) { }
    virtual void onHotKey(std::uint32_t, std::uint32_t, std::uint32_t) { }
    // A command: a menu or accelerator (code 0, from 0), or a control's notification.
    virtual void onCommand(std::uint32_t, std::uint32_t, WindowId) { }
    // A control's notify record; the return value goes back to the control.
    virtual std::uint32_t onNotify(NotifyHeader&) { return 0; }
    // An owner-drawn control asks to be drawn; true when drawn.
    virtual bool onDrawItem(DrawItemRequest&) { return false; }
    // A control (or the dialog) asks for its colours; the default gives the system's.
    virtual void onControlColor(std::uint32_t message, ColorRequest& request);
    virtual void onSettingChange(std::uint32_t, std::uint32_t) { }
    // Close destroys the window unless a class decides otherwise.
    virtual void onClose() { destroyWindow(); }
    // Every other message; the return value goes back to a sender.
    virtual std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
    {
        return defaultProcedure(message, wParam, lParam);
    }
    // Lists draw scroll bars of their own in their frame; every other window gets the window's.
    virtual bool drawsOwnScrollBars() const { return false; }
    // Every child's destroyWindow, top first.
    void destroyChildren();
    // Lets go of the children without a word to anyone: for destructors, which must not call out.
    void dropChildrenQuietly();

    WindowId id_ = 0;
    WindowBase* parent_ = nullptr;
    std::vector<Control*> children_;
    std::u16string className_;
    std::u16string text_;
    std::uint32_t style_ = 0;
    std::thread::id owner_;
    WindowScrollBars scrollBars_;

private:
    friend class Control;
};

// The low and high words of a message parameter as signed coordinates, and the two packed again.
int lowWord(std::uint32_t value);
int highWord(std::uint32_t value);
std::uint32_t makeLong(int low, int high);

} // namespace kv::ui
