#pragma once

// A top-level window: the one devd knows. It owns the window's surface, paints itself and then its
// controls, keeps the focus among its controls, captures the stylus for the control it went down
// on, routes keys and typed text to the focused control after the pre-translate hook and keyboard
// navigation, and keeps posts and timers aimed at its controls inside this process.

#include "platform/ui/Icon.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/SurfaceMapping.h"
#include "platform/ui/WindowBase.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace kv::ui {

namespace iconKind {
    inline constexpr int small = 0;
    inline constexpr int big = 1;
} // namespace iconKind

class Window : public WindowBase {
public:
    Window() = default;
    // A window still alive goes quietly: no handler of a derived class can run any more.
    ~Window() override;

    // Makes the top-level window in devd; false with lastError() set when refused.
    bool create(const WindowCreation& creation);

    Window* topLevel() override { return alive() ? this : nullptr; }
    bool setText(const std::u16string& text) override;
    bool enable(bool enabled) override;
    bool show(std::uint32_t command) override;
    bool post(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) override;
    std::uint32_t send(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) override;
    bool setTimer(std::uint32_t timerId, std::uint32_t milliseconds) override;
    bool killTimer(std::uint32_t timerId) override;
    bool invalidate(bool erase = true) override;
    bool invalidateArea(const gfx::Rect& area, bool erase = true);
    bool destroyWindow() override;
    // Places the window on the screen, keeping its z-order.
    bool move(const gfx::Rect& rect);
    // The window's size as (0, 0, width, height), as its controls' coordinates see it.
    // Without the window scroll bars it shows.
    gfx::Rect clientRect() const;

    // The small and large icons of the window (iconKind::small, big); the icon it had.
    Icon setIcon(int kind, Icon icon);
    const Icon& icon(int kind) const;

    Control* focus() const { return focus_; }
    // Gives the focus to a control of this window (nullptr: to none), telling both.
    void setFocus(Control* control);
    Control* capture() const { return capture_; }
    // The control after (or before) `from` in Tab order that can take the focus, wrapping round.
    Control* nextTabStop(const Control* from, bool backwards) const;
    // The control under a point of the window that takes the stylus; nullptr for the window itself.
    Control* controlAt(gfx::Point point) const;

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

    // devd says the window is gone (another process ended it): the object lets go of it.
    void windowGone();

protected:
    // The default fills the window white.
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    // Sees key messages before anything else; true swallows the message.
    virtual bool preTranslateMessage(const Message&) { return false; }
    // Keyboard navigation before the focused control sees a key; true when taken. Tab moves focus.
    virtual bool handleDialogKey(std::uint32_t key);
    // After the window is gone and its handlers have run; a self-owned window is freed after this.
    virtual void onFinalRelease() { }
    // For the class library's own window kinds: the window has just ended.
    virtual void windowEnded() { }

private:
    friend class Control;
    struct ControlTimer {
        WindowId control = 0;
        std::uint32_t timerId = 0;
    };
    struct ControlPost {
        WindowId control = 0;
        std::uint32_t message = 0;
        std::uint32_t wParam = 0;
        std::uint32_t lParam = 0;
    };

    bool setControlTimer(const Control& control, std::uint32_t timerId, std::uint32_t milliseconds);
    bool killControlTimer(const Control& control, std::uint32_t timerId);
    bool postToControl(
        const Control& control, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // A control of this window ends: nothing may point at it any more.
    void controlGone(const Control& control);
    void deliverControlPost();
    bool deliverControlTimer(std::uint32_t devdTimerId);
    std::uint32_t routeStylus(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    bool routeKey(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    void paint();
    // Lets go of the window in this process; devd is told by the caller when it must be.
    void forget();
    void finishDestroy();

    gfx::Size size_;
    std::unique_ptr<SurfaceMapping> surface_;
    Control* focus_ = nullptr;
    Control* capture_ = nullptr;
    bool shiftDown_ = false;
    std::map<std::uint32_t, ControlTimer> controlTimers_; // by the timer id devd knows
    std::uint32_t nextControlTimer_ = 0;
    std::deque<ControlPost> controlPosts_;
    Icon smallIcon_;
    Icon bigIcon_;
};

} // namespace kv::ui
