/*
 * Ties a top-level window held by devd to the controls that exist only inside this process.
 * Messages enter through handleMessage(), which paints, passes stylus input and keys to the right
 * control, unpacks control timers and posts, and leaves the rest to WindowBase. Controls draw into
 * the window's one surface and borrow its timers and message queue. Handlers may end the window or
 * a control at many points, so the code checks alive() again and copies what it needs before
 * calling them.
 */
#include "platform/ui/Window.h"

#include "platform/gfx/Screen.h"
#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/ui/Control.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowRegistry.h"

#include <algorithm>

namespace kv::ui {

namespace {
    // Timers of controls ride on timers of their top-level window with ids from here on, far above
    // the small numbers programs give their own timers.
    constexpr std::uint32_t firstControlTimer = 0xC0000000;
    // Ids run from 0xC0000000 to 0xCFFFFFFF; the counter is taken modulo this range, so it wraps
    // round to the start.
    constexpr std::uint32_t controlTimerRange = 0x10000000;

    // Walks depth first, a control before its children, which gives the tab order. A hidden or
    // disabled control takes its whole subtree out of the order.
    void collectTabStops(const WindowBase& parent, std::vector<Control*>& stops)
    {
        for (Control* child : parent.children()) {
            if (!child->isVisible() || !child->isEnabled())
                continue;
            if (child->takesFocus() && (child->style() & style::tabStop))
                stops.push_back(child);
            collectTabStops(*child, stops);
        }
    }

    // The point is relative to the parent: x 25 over a child whose left is 10 becomes 15 for that
    // child's own children. Children are tried from the front of the list, the top of the z-order,
    // and the deepest match wins over the control that holds it.
    Control* controlUnder(const WindowBase& parent, gfx::Point point)
    {
        for (Control* child : parent.children()) {
            if (!child->isVisible() || !child->rect().contains(point))
                continue;
            const gfx::Point inside { point.x - child->rect().left, point.y - child->rect().top };
            if (Control* below = controlUnder(*child, inside))
                return below;
            // A disabled control or a label lets the tap through to what lies beneath.
            if (child->isEnabled() && child->acceptsStylus())
                return child;
        }
        return nullptr;
    }

    void paintControls(const WindowBase& parent, const gfx::Surface& pixels, const gfx::DeviceCaps& caps,
        const gfx::Rect& update, const gfx::DamageSink& damage)
    {
        // The bottom of the z-order first, so that the top ends up on top.
        for (auto child = parent.children().rbegin(); child != parent.children().rend(); ++child) {
            if (!(*child)->isVisible())
                continue;
            // Areas are in the coordinates of the top-level window, like the update. A control
            // wholly outside the update is skipped together with its children.
            const gfx::Rect area = (*child)->windowRect();
            if (area.intersect(update).empty())
                continue;
            {
                gfx::DeviceContext context = gfx::DeviceContext::forSurface(pixels, caps, area, damage);
                // The clip is relative to the control: an update starting at x 30 over a control
                // at x 20 clips from 10.
                context.intersectClipRect(update.offset(-area.left, -area.top));
                (*child)->paintInto(context);
            }
            paintControls(**child, pixels, caps, update, damage);
        }
    }
} // namespace

// Ends a window that is still alive without sending it the destroy message, since the derived
// parts of the object are already gone here. The id is copied first because forget() zeroes it.
Window::~Window()
{
    if (!alive())
        return;
    const WindowId id = id_;
    dropChildrenQuietly();
    forget();
    ui::destroyWindow(id);
}

// Registers the object before onCreate(), so that messages arriving meanwhile can find it. The
// result is alive(), because onCreate() or the news of activation may already have ended the
// window.
bool Window::create(const WindowCreation& creation)
{
    if (alive())
        return false;
    adoptDeviceScreen();
    const WindowId id = createWindow(creation);
    if (id == 0)
        return false;
    id_ = id;
    className_ = creation.className;
    text_ = creation.title;
    style_ = creation.style;
    owner_ = std::this_thread::get_id();
    const auto info = windowInfo(id);
    // The size comes from devd when it answers, as it may differ from the one asked for.
    const gfx::Rect rect = info ? info->rect : creation.rect;
    size_ = { rect.width(), rect.height() };
    WindowRegistry::instance().add(id_, *this);
    onCreate();
    // devd activated a visible window as it made it; the object hears of that before create
    // returns, as on the handheld, through a call that changes nothing but delivers its own news.
    if (alive() && (style_ & style::visible))
        showWindow(id_, showNoActivate);
    return alive();
}

// Cuts the object's ties to its window. The id goes last, since the registry needs it for the
// removal.
void Window::forget()
{
    WindowRegistry::instance().remove(id_);
    surface_.reset();
    focus_ = nullptr;
    capture_ = nullptr;
    controlTimers_.clear();
    controlPosts_.clear();
    id_ = 0;
}

// Both callers do this last, after forget(), and touch no member once it returns.
void Window::finishDestroy()
{
    windowEnded();
    onFinalRelease();
}

// Each step may run a handler that ends the window itself, hence the repeated alive() checks; true
// is then still right, as the window is gone. The destroy message comes before the children are
// destroyed, so its handler can still reach the controls.
bool Window::destroyWindow()
{
    if (!alive())
        return false;
    // Hidden first, as the handheld does: the window hears it loses activation and focus while it
    // is whole, and its destroy handler runs while devd still knows it.
    if (isVisible())
        Window::show(showHide);
    if (!alive())
        return true;
    handleMessage(message::destroy, 0, 0);
    if (!alive())
        return true;
    destroyChildren();
    const WindowId id = id_;
    forget();
    ui::destroyWindow(id);
    finishDestroy();
    return true;
}

// The same ending as destroyWindow(), but without hiding the window or asking devd to destroy it.
void Window::windowGone()
{
    if (!alive())
        return;
    handleMessage(message::destroy, 0, 0);
    if (!alive())
        return;
    destroyChildren();
    forget();
    finishDestroy();
}

gfx::Rect Window::clientRect() const
{
    return WindowScrollBars::client(gfx::Rect::fromSize(0, 0, size_.width, size_.height), style_);
}

// Returns the icon that was set before. A kind other than big means the small one.
Icon Window::setIcon(int kind, Icon icon)
{
    Icon& slot = kind == iconKind::big ? bigIcon_ : smallIcon_;
    std::swap(slot, icon);
    return icon;
}

const Icon& Window::icon(int kind) const
{
    return kind == iconKind::big ? bigIcon_ : smallIcon_;
}

bool Window::setText(const std::u16string& text)
{
    if (!alive() || !setWindowText(id_, text))
        return false;
    text_ = text;
    return true;
}

bool Window::enable(bool enabled)
{
    if (!alive())
        return false;
    const std::uint32_t style = enabled ? style_ & ~style::disabled : style_ | style::disabled;
    setWindowLong(id_, windowLong::style, style);
    // Success is read from the last error, and style_ keeps its old value on failure. The enable
    // message goes out only on a real change, after style_ is updated, so its handler sees the new
    // state.
    if (lastError() != ipc::errorSuccess)
        return false;
    const bool changed = style != style_;
    style_ = style;
    if (changed)
        handleMessage(message::enable, enabled ? 1 : 0, 0);
    return true;
}

// Returns whether the window was visible before, not whether the call worked.
bool Window::show(std::uint32_t command)
{
    if (!alive())
        return false;
    const bool wasVisible = showWindow(id_, command);
    if (lastError() == ipc::errorSuccess)
        style_ = command == showHide ? style_ & ~style::visible : style_ | style::visible;
    return wasVisible;
}

bool Window::post(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return alive() && postMessage(id_, message, wParam, lParam);
}

// A dead window gives 0, which a handler may also return.
std::uint32_t Window::send(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return alive() ? sendMessage(id_, message, wParam, lParam) : 0;
}

bool Window::setTimer(std::uint32_t timerId, std::uint32_t milliseconds)
{
    return alive() && ui::setTimer(id_, timerId, milliseconds);
}

bool Window::killTimer(std::uint32_t timerId)
{
    return alive() && ui::killTimer(id_, timerId);
}

bool Window::invalidate(bool erase)
{
    return alive() && ui::invalidate(id_, erase);
}

bool Window::invalidateArea(const gfx::Rect& area, bool erase)
{
    return alive() && !area.empty() && ui::invalidate(id_, area, erase);
}

bool Window::move(const gfx::Rect& rect)
{
    if (!alive() || !setWindowPos(id_, 0, rect, position::noZOrder | position::noActivate))
        return false;
    // A new size makes the mapped surface useless, so the next paint maps it again; a mere change
    // of place keeps it.
    if (rect.width() != size_.width || rect.height() != size_.height) {
        size_ = { rect.width(), rect.height() };
        surface_.reset();
    }
    return true;
}

// Null clears the focus; a control of another window is ignored. focus_ changes before the old
// control hears of its loss, and that handler may move the focus again, so the new control is told
// only if it still has it. The previous id is read early because its control may not survive the
// handler.
void Window::setFocus(Control* control)
{
    if (control == focus_ || (control && control->topLevel() != this))
        return;
    Control* previous = focus_;
    const WindowId previousId = previous ? previous->id() : 0;
    focus_ = control;
    if (previous)
        previous->handleMessage(message::killFocus, control ? control->id() : 0, 0);
    if (control && focus_ == control)
        control->handleMessage(message::setFocus, previousId, 0);
}

Control* Window::nextTabStop(const Control* from, bool backwards) const
{
    std::vector<Control*> stops;
    collectTabStops(*this, stops);
    if (stops.empty())
        return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), from);
    // A control that is no stop, or none at all, starts from the first stop, or from the last when
    // going backwards.
    if (at == stops.end())
        return backwards ? stops.back() : stops.front();
    const auto index = static_cast<std::size_t>(at - stops.begin());
    const std::size_t count = stops.size();
    // Adding the count keeps the unsigned index from going below zero: with 4 stops, backwards
    // from 0 gives (0 + 4 - 1) % 4 = 3.
    return stops[backwards ? (index + count - 1) % count : (index + 1) % count];
}

Control* Window::controlAt(gfx::Point point) const
{
    return controlUnder(*this, point);
}

bool Window::handleDialogKey(std::uint32_t key)
{
    if (key != key::tab)
        return false;
    if (Control* next = nextTabStop(focus_, shiftDown_))
        setFocus(next);
    // Tab is used up even when there is no stop to go to.
    return true;
}

// Setting a timer the control already has reuses its devd id, so it is restarted rather than
// doubled. The entry is recorded only once devd has accepted the timer.
bool Window::setControlTimer(const Control& control, std::uint32_t timerId, std::uint32_t milliseconds)
{
    if (!alive())
        return false;
    auto existing = std::find_if(controlTimers_.begin(), controlTimers_.end(), [&](const auto& entry) {
        return entry.second.control == control.id() && entry.second.timerId == timerId;
    });
    const std::uint32_t devdTimer = existing != controlTimers_.end()
        ? existing->first
        : firstControlTimer + (nextControlTimer_++ % controlTimerRange);
    if (!ui::setTimer(id_, devdTimer, milliseconds))
        return false;
    controlTimers_[devdTimer] = { control.id(), timerId };
    return true;
}

bool Window::killControlTimer(const Control& control, std::uint32_t timerId)
{
    for (auto entry = controlTimers_.begin(); entry != controlTimers_.end(); ++entry)
        if (entry->second.control == control.id() && entry->second.timerId == timerId) {
            const std::uint32_t devdTimer = entry->first;
            controlTimers_.erase(entry);
            return ui::killTimer(id_, devdTimer);
        }
    detail::setLastError(ipc::errorTimerNotFound);
    return false;
}

// The content waits in a queue here while devd carries an empty controlPost message, one for each
// entry. A failed post takes its entry back out, or later messages would deliver the wrong one.
bool Window::postToControl(
    const Control& control, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (!alive())
        return false;
    controlPosts_.push_back({ control.id(), message, wParam, lParam });
    if (postMessage(id_, message::controlPost, 0, 0))
        return true;
    controlPosts_.pop_back();
    return false;
}

// Clears what refers to a control that is ending. Its queued posts stay, since their controlPost
// messages are still on the way; deliverControlPost() drops them when the control is not found.
void Window::controlGone(const Control& control)
{
    if (focus_ == &control)
        focus_ = nullptr;
    if (capture_ == &control)
        capture_ = nullptr;
    std::erase_if(controlTimers_, [&](const auto& entry) {
        if (entry.second.control != control.id())
            return false;
        ui::killTimer(id_, entry.first);
        return true;
    });
}

void Window::deliverControlPost()
{
    if (controlPosts_.empty())
        return;
    // Copied and removed before delivery, as the handler may post again or end the window.
    const ControlPost post = controlPosts_.front();
    controlPosts_.pop_front();
    if (Control* control = WindowRegistry::instance().findControl(post.control);
        control && control->topLevel() == this)
        control->handleMessage(post.message, post.wParam, post.lParam);
}

// False means the timer is not a control's and goes on to the window's own handler. A timer whose
// control is not found still counts as handled. The entry is copied because the handler may kill
// the timer.
bool Window::deliverControlTimer(std::uint32_t devdTimer)
{
    const auto entry = controlTimers_.find(devdTimer);
    if (entry == controlTimers_.end())
        return false;
    const ControlTimer timer = entry->second;
    if (Control* control = WindowRegistry::instance().findControl(timer.control))
        control->handleMessage(message::timer, timer.timerId, 0);
    return true;
}

// The control under a stylus-down captures the stylus, so moves and the final up reach it even
// outside its area. The window's scroll bars get their turn only while no control holds the
// capture. Without a target, the window's own handler gets the message.
std::uint32_t Window::routeStylus(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    const gfx::Point point { lowWord(lParam), highWord(lParam) };
    const auto sink = [this](std::uint32_t scroll, std::uint32_t code, int position) {
        WindowBase::handleMessage(scroll, makeLong(static_cast<int>(code), position), 0);
    };
    if (!capture_
        && scrollBars_.routeStylus(
            message, gfx::Rect::fromSize(0, 0, size_.width, size_.height), style_, point, sink))
        return 0;
    if (message == message::stylusDown) {
        capture_ = controlAt(point);
        if (capture_ && capture_->takesFocus())
            setFocus(capture_);
    }
    // Handlers on the way may have ended the control; controlGone then cleared the capture.
    Control* target = capture_;
    // Released before the handler runs, with the target kept aside for this last message.
    if (message == message::stylusUp)
        capture_ = nullptr;
    if (!target)
        return WindowBase::handleMessage(message, wParam, lParam);
    const gfx::Rect at = target->windowRect();
    // A tap at (50, 80) on a control at (20, 30) reaches it as (30, 50).
    return target->handleMessage(message, wParam, makeLong(point.x - at.left, point.y - at.top));
}

bool Window::routeKey(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // Tracked before anything can consume the key, so that Tab knows its direction. Character
    // messages are left out because their wParam is a character, not a key.
    if (wParam == key::shift && message != message::character)
        shiftDown_ = message == message::keyDown;
    if (preTranslateMessage({ id_, message, wParam, lParam, 0 }))
        return true;
    // The focused control may claim a key, such as Tab, before it is used to move the focus.
    if (message == message::keyDown && !(focus_ && focus_->wantsKey(wParam)) && handleDialogKey(wParam))
        return true;
    if (focus_)
        focus_->handleMessage(message, wParam, lParam);
    else
        WindowBase::handleMessage(message, wParam, lParam);
    return true;
}

std::uint32_t Window::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::paint:
        paint();
        return 0;
    case message::size:
        surface_.reset(); // devd made a new surface for the new size
        // Width is in the low half and height in the high: 0x014000F0 is 240 by 320. The message
        // then goes on to WindowBase with the size already updated.
        size_ = { static_cast<int>(lParam & 0xffff), static_cast<int>(lParam >> 16) };
        break;
    case message::timer:
        if (deliverControlTimer(wParam))
            return 0;
        break;
    case message::controlPost:
        deliverControlPost();
        return 0;
    case message::keyDown:
    case message::keyUp:
    case message::character:
        routeKey(message, wParam, lParam);
        return 0;
    case message::stylusDown:
    case message::stylusUp:
    case message::stylusMove:
        return routeStylus(message, wParam, lParam);
    default:
        break;
    }
    return WindowBase::handleMessage(message, wParam, lParam);
}

void Window::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    context.fillRect(update, gfx::Brush::solid(gfx::rgb(0xFF, 0xFF, 0xFF)));
}

// Draws the window, then its controls, then its scroll bars on top, each clipped to the update.
// The surface is mapped at the first paint and kept until the size changes.
void Window::paint()
{
    const auto update = takeUpdate(id_);
    if (!update || update->empty())
        return;
    if (!surface_)
        surface_ = SurfaceMapping::map(id_);
    if (!surface_)
        return;
    gfx::Rect damage;
    const gfx::DamageSink sink = [&damage](const gfx::Rect& area) { damage = damage.unite(area); };
    const gfx::Surface pixels = surface_->surface();
    const auto screen = gfx::Screen::current();
    const gfx::DeviceCaps caps = screen ? screen->caps() : gfx::DeviceCaps {};
    // As the handheld's begin-paint: what is drawn outside the update region never reaches the
    // screen, so a partial repaint cannot overwrite what is already right there.
    {
        gfx::DeviceContext context = gfx::DeviceContext::forSurface(pixels, caps, pixels.bounds(), sink);
        context.intersectClipRect(*update);
        onPaint(context, *update);
    }
    // The paint handler may have ended the window, and its controls with it.
    if (!alive())
        return;
    paintControls(*this, pixels, caps, *update, sink);
    if (style_ & (style::horizontalScroll | style::verticalScroll)) {
        gfx::DeviceContext context = gfx::DeviceContext::forSurface(pixels, caps, pixels.bounds(), sink);
        context.intersectClipRect(*update);
        scrollBars_.paint(context, gfx::Rect::fromSize(0, 0, size_.width, size_.height), style_);
    }
    // All that was drawn is reported once, as the one rectangle enclosing it; nothing is sent when
    // nothing was drawn.
    if (!damage.empty())
        if (auto* connection = kv::kernel::DeviceConnection::current())
            connection->call(
                kv::ipc::ReportDamage { id_, { damage.left, damage.top, damage.width(), damage.height() } });
}

} // namespace kv::ui
