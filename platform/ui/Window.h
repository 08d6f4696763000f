#pragma once

// A window object of the class library: one top-level window in devd, or a child window that
// lives only in this process and hangs off its parent's child list. Messages reach the virtual
// handlers; a class overrides the ones it cares about.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/SurfaceMapping.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kv::ui {

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the top-level window in devd; false with lastError() set when refused.
    bool create(const WindowCreation& creation);
    // Makes a child window of `parent` (a control, later) with the given control id.
    bool createChild(Window& parent, const std::u16string& className, const std::u16string& text,
        const gfx::Rect& rect, std::uint32_t style, std::uint32_t controlId);
    void destroy();

    WindowId id() const { return id_; }
    bool alive() const { return id_ != 0; }
    bool isChild() const { return parent_ != nullptr; }
    Window* parent() const { return parent_; }
    const std::vector<Window*>& children() const { return children_; }
    const std::u16string& className() const { return className_; }
    const std::u16string& text() const { return text_; }
    const gfx::Rect& childRect() const { return childRect_; }
    std::uint32_t controlId() const { return controlId_; }
    std::uint32_t childStyle() const { return childStyle_; }
    bool ownedByThisThread() const { return owner_ == std::this_thread::get_id(); }

    bool show(std::uint32_t command);
    bool setTimer(std::uint32_t timerId, std::uint32_t milliseconds)
    {
        return ui::setTimer(id_, timerId, milliseconds);
    }
    bool killTimer(std::uint32_t timerId) { return ui::killTimer(id_, timerId); }
    bool invalidate(bool erase = true) { return ui::invalidate(topLevel().id_, erase); }
    bool post(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0);
    std::uint32_t send(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0);

    // The one entry of every message: calls the handler for it.
    virtual std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

protected:
    virtual void onCreate() { }
    virtual void onDestroy() { }
    // Draws into the window's surface; `update` is the part that needs it, already validated.
    // What the context draws is reported to devd as damage. The default fills the window white.
    virtual void onPaint(gfx::DeviceContext& context, const gfx::Rect& update);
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
    virtual void onSize(int, int) { }
    virtual void onHotKey(std::uint32_t, std::uint32_t, std::uint32_t) { }
    virtual void onCommand(std::uint32_t, std::uint32_t, WindowId) { }
    virtual void onSettingChange(std::uint32_t, std::uint32_t) { }
    // Close destroys the window unless a class decides otherwise.
    virtual void onClose() { destroy(); }
    // Every other message; the return value goes back to a sender.
    virtual std::uint32_t onMessage(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }

private:
    Window& topLevel();
    void forget();
    void paint();

    WindowId id_ = 0;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    std::u16string className_;
    std::u16string text_;
    gfx::Rect childRect_;
    std::uint32_t controlId_ = 0;
    std::uint32_t childStyle_ = 0;
    std::thread::id owner_;
    std::unique_ptr<SurfaceMapping> surface_;
};

} // namespace kv::ui
