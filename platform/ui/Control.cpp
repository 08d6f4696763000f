/*
 * Keeps a child control's place in the window tree and carries its messages, painting and
 * notifications between it, its parent and its top-level window. A control is alive from create to
 * detach: parent_, the parent's children_ list and the registry entry are set together and undone
 * together. Invalidation, focus, timers and posted messages are passed to the top-level window
 * found by climbing parent_. Handlers can destroy the control while it is in use, so alive() is
 * asked again after some calls. Objects travel in 32-bit message parameters as MessagePayload
 * keys, which the receiver turns back into pointers.
 */
#include "platform/ui/Control.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePayload.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

#include <algorithm>

namespace kv::ui {

Control::~Control()
{
    // By now the derived class is gone and its handlers cannot run, so this only unlinks;
    // destroyWindow is the way to have the destroy message handled.
    if (alive())
        detach();
}

bool Control::create(WindowBase& parent, const ControlCreation& creation)
{
    // A control is made once at a time, under a live parent, on the thread that owns that parent.
    if (alive() || !parent.alive() || !parent.ownedByThisThread())
        return false;
    id_ = WindowRegistry::instance().nextControlId();
    parent_ = &parent;
    parent.children_.push_back(this);
    className_ = creation.className;
    text_ = creation.text;
    rect_ = creation.rect;
    style_ = creation.style | style::child;
    controlId_ = creation.controlId;
    resource_ = creation.resource;
    owner_ = std::this_thread::get_id();
    // Registered, linked and filled in before onCreate, which may already move the control or look
    // at its parent.
    WindowRegistry::instance().add(id_, *this);
    onCreate();
    invalidate();
    // onCreate may have destroyed the control again, so success is asked for rather than assumed.
    return alive();
}

void Control::detach()
{
    // The order matters: topLevel climbs through parent_, so the window is told before the link is
    // cut, and the registry entry is removed while id_ still names it.
    dropChildrenQuietly();
    if (Window* window = topLevel())
        window->controlGone(*this);
    if (parent_)
        std::erase(parent_->children_, this);
    WindowRegistry::instance().remove(id_);
    parent_ = nullptr;
    id_ = 0;
}

bool Control::destroyWindow()
{
    if (!alive())
        return false;
    // The area and the window are noted now, since neither can be found once detach has cleared
    // parent_.
    const gfx::Rect area = windowRect();
    Window* window = topLevel();
    handleMessage(message::destroy, 0, 0);
    // The destroy handler may have finished the job itself; doing it twice would unlink a control
    // that is already gone.
    if (!alive())
        return true;
    destroyChildren();
    detach();
    if (window)
        window->invalidateArea(area);
    return true;
}

gfx::Rect Control::clientRect() const
{
    const gfx::Rect whole = gfx::Rect::fromSize(0, 0, rect_.width(), rect_.height());
    return drawsOwnScrollBars() ? whole : WindowScrollBars::client(whole, style());
}

Window* Control::topLevel()
{
    WindowBase* above = parent_;
    // Climbs to the root and lets it answer. In a detached branch the root is itself a control
    // without a parent, so the answer is null.
    while (above && above->parent_)
        above = above->parent_;
    return above ? above->topLevel() : nullptr;
}

gfx::Rect Control::windowRect() const
{
    gfx::Rect rect = rect_;
    // Adds the offsets of the controls above but stops before the top-level window, so the result
    // is in that window's coordinates. A control at 5, 5 in a panel at 10, 20 is at 15, 25.
    // Whatever has a parent is a Control, which makes the cast valid.
    for (const WindowBase* above = parent_; above && above->parent_; above = above->parent_)
        rect = rect.offset(
            static_cast<const Control*>(above)->rect_.left, static_cast<const Control*>(above)->rect_.top);
    return rect;
}

bool Control::move(const gfx::Rect& rect, bool repaint)
{
    if (!alive())
        return false;
    const gfx::Rect before = windowRect();
    const bool resized = rect.width() != rect_.width() || rect.height() != rect_.height();
    rect_ = rect;
    // Sent after rect_ is set, so the handler sees the new size and may move the control again; a
    // plain shift sends nothing.
    if (resized)
        handleMessage(message::size, 0, makeLong(rect.width(), rect.height()));
    if (repaint)
        if (Window* window = topLevel()) {
            // The old area shows what was beneath, and the new one is read afresh in case the size
            // handler changed it.
            window->invalidateArea(before);
            window->invalidateArea(windowRect());
        }
    return true;
}

void Control::setStyle(std::uint32_t style)
{
    // These bits keep their present values whatever the caller passes. Visibility and enabling
    // belong to show and enable, which also deal with the focus.
    constexpr std::uint32_t keptBits = style::visible | style::disabled | style::child;
    style_ = (style_ & keptBits) | (style & ~keptBits);
    invalidate();
}

bool Control::hasFocus() const
{
    const WindowBase* above = this;
    while (above->parent_)
        above = above->parent_;
    // The root may be a detached control rather than a Window; the cast then gives null and the
    // answer is false.
    const auto* window = dynamic_cast<const Window*>(above);
    return window && window->focus() == this;
}

bool Control::setFocus()
{
    Window* window = topLevel();
    if (!window)
        return false;
    window->setFocus(this);
    return true;
}

void Control::setResource(std::uint32_t resource)
{
    resource_ = resource;
    invalidate();
}

void Control::setFont(const gfx::Font& font)
{
    font_ = font;
    // Runs before the repaint request, so a control that resizes for its font is invalidated at
    // its new size.
    onFontChanged();
    invalidate();
}

bool Control::replace(Control& old)
{
    if (alive() || !old.alive() || &old == this || !old.parent_)
        return false;
    WindowBase& parent = *old.parent_;
    // Position, creation values, font and focus are all read while old is still attached; detach
    // takes it out of the children and cuts the way to its window.
    const auto position
        = std::find(parent.children_.begin(), parent.children_.end(), &old) - parent.children_.begin();
    const ControlCreation creation { old.className_, old.text_, old.rect_, old.style_, old.controlId_,
        old.resource_ };
    const gfx::Font font = old.font_;
    const bool focused = old.hasFocus();
    old.detach();
    // Set directly and before create, so that onCreate can already measure with it, as ComboBox
    // does for its field.
    font_ = font;
    if (!create(parent, creation))
        return false;
    // create appended this control at the end, so it is moved to the old place. From A, old, C the
    // list becomes A, C, then A, C, new, and finally A, new, C.
    std::erase(parent.children_, this);
    const auto at = std::min(static_cast<std::size_t>(position), parent.children_.size());
    parent.children_.insert(parent.children_.begin() + static_cast<std::ptrdiff_t>(at), this);
    if (focused)
        setFocus();
    return true;
}

std::size_t Control::zPosition() const
{
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

std::size_t Control::setZPosition(std::size_t position)
{
    const std::size_t before = zPosition();
    if (!parent_)
        return before;
    auto& siblings = parent_->children_;
    // The position counts the siblings without this control, and one past the end means last. In
    // A, B, C, D moving C to 0 returns 2, and passing that 2 later restores the order if the
    // siblings have not changed.
    std::erase(siblings, this);
    const std::size_t at = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
    invalidate();
    return before;
}

bool Control::setText(const std::u16string& text)
{
    if (!alive())
        return false;
    text_ = text;
    invalidate();
    return true;
}

bool Control::enable(bool enabled)
{
    if (!alive())
        return false;
    // Already in that state counts as success, without a message or a repaint.
    if (isEnabled() == enabled)
        return true;
    style_ = enabled ? style_ & ~style::disabled : style_ | style::disabled;
    // A control that loses its input loses the focus and the stylus with it.
    if (!enabled)
        if (Window* window = topLevel()) {
            if (window->focus() == this)
                window->setFocus(nullptr);
            // Without this, later stylus moves would still be sent to the disabled control.
            if (window->capture_ == this)
                window->capture_ = nullptr;
        }
    handleMessage(message::enable, enabled ? 1 : 0, 0);
    invalidate();
    return true;
}

bool Control::show(std::uint32_t command)
{
    if (!alive())
        return false;
    const bool wasVisible = isVisible();
    // Any command other than showHide shows the control.
    const bool visible = command != showHide;
    style_ = visible ? style_ | style::visible : style_ & ~style::visible;
    if (Window* window = topLevel()) {
        if (!visible && window->focus() == this)
            window->setFocus(nullptr);
        // Goes straight to the window because invalidate() refuses a hidden control, and the area
        // just vacated needs painting too.
        window->invalidateArea(windowRect());
    }
    return wasVisible;
}

bool Control::post(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    Window* window = topLevel();
    // Posting queues through the top-level window and fails without one; send below runs the
    // handler at once and answers 0 for a dead control.
    return window && window->postToControl(*this, message, wParam, lParam);
}

std::uint32_t Control::send(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return alive() ? handleMessage(message, wParam, lParam) : 0;
}

bool Control::setTimer(std::uint32_t timerId, std::uint32_t milliseconds)
{
    Window* window = topLevel();
    return window && window->setControlTimer(*this, timerId, milliseconds);
}

bool Control::killTimer(std::uint32_t timerId)
{
    Window* window = topLevel();
    return window && window->killControlTimer(*this, timerId);
}

bool Control::invalidate(bool erase)
{
    Window* window = topLevel();
    return window && isVisible() && window->invalidateArea(windowRect(), erase);
}

void Control::repaintOnce()
{
    // At most one request is outstanding until paintInto clears the flag. If invalidate refuses,
    // the flag stays false and a later call can try again.
    if (redraw_ && !repaintPending_)
        repaintPending_ = invalidate();
}

void Control::paintInto(gfx::DeviceContext& context)
{
    // Cleared before painting, so a change made by the paint handler can ask for another repaint.
    repaintPending_ = false;
    // The key stands for the context in wParam and is looked up in handleMessage; the payload must
    // stay in scope for the whole call.
    MessagePayload<gfx::DeviceContext> payload(context);
    handleMessage(message::paint, payload.key(), 0);
    // The paint handler may have destroyed the control. Scroll bars go on last, over the whole
    // rectangle rather than the client area.
    if (alive() && !drawsOwnScrollBars())
        scrollBars_.paint(context, gfx::Rect::fromSize(0, 0, rect_.width(), rect_.height()), style());
}

std::uint32_t Control::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (message == message::paint) {
        if (gfx::DeviceContext* context = MessagePayload<gfx::DeviceContext>::find(wParam))
            onPaint(*context, clientRect());
        return 0;
    }
    if ((message == message::stylusDown || message == message::stylusMove || message == message::stylusUp)
        && !drawsOwnScrollBars()) {
        // A tap on the window's scroll bars becomes its own scroll message.
        const auto sink = [this](std::uint32_t scroll, std::uint32_t code, int position) {
            // Sent back through handleMessage, so scrolling by tap takes the same way as a scroll
            // message from elsewhere; the code is in the low word and the position in the high
            // word.
            handleMessage(scroll, makeLong(static_cast<int>(code), position), 0);
        };
        const gfx::Rect whole = gfx::Rect::fromSize(0, 0, rect_.width(), rect_.height());
        // A tap the bars take goes no further, so the control's own stylus handling never sees it.
        if (scrollBars_.routeStylus(message, whole, style(), { lowWord(lParam), highWord(lParam) }, sink))
            return 0;
    }
    if (message == message::setRedraw) {
        // While redraw is off repaintOnce does nothing; switching it on asks for one repaint to
        // cover what changed meanwhile.
        redraw_ = wParam != 0;
        if (redraw_)
            repaintOnce();
        return 0;
    }
    return WindowBase::handleMessage(message, wParam, lParam);
}

void Control::notifyParent(std::uint32_t code)
{
    // A direct call: the parent's handler has finished when this returns. Control 5 with code 1 is
    // sent as 0x00010005, with the control's id in lParam.
    if (parent_)
        parent_->handleMessage(
            message::command, makeLong(static_cast<int>(controlId_), static_cast<int>(code)), id_);
}

std::uint32_t Control::notifyParent(NotifyHeader& header)
{
    header.from = id_;
    header.controlId = controlId_;
    if (!parent_)
        return 0;
    MessagePayload<NotifyHeader> payload(header);
    return parent_->handleMessage(message::notify, controlId_, payload.key());
}

gfx::Brush Control::requestColor(std::uint32_t message, gfx::DeviceContext& context)
{
    // The parent may fill in the brush; if it leaves it empty or there is no parent, the default
    // procedure gets the same request.
    ColorRequest request { &context, this, {} };
    MessagePayload<ColorRequest> payload(request);
    if (parent_)
        parent_->handleMessage(message, payload.key(), id_);
    if (!request.brush)
        defaultProcedure(message, payload.key(), id_);
    return request.brush;
}

bool Control::requestDraw(DrawItemRequest& request)
{
    request.controlId = controlId_;
    request.control = this;
    if (!parent_)
        return false;
    MessagePayload<DrawItemRequest> payload(request);
    // Any non-zero answer means the parent handled the drawing; without a parent it is false.
    return parent_->handleMessage(message::drawItem, controlId_, payload.key()) != 0;
}

std::uint32_t Control::drawState() const
{
    // The bits add up, so a control can be reported both disabled and focused.
    std::uint32_t state = 0;
    if (!isEnabled())
        state |= ownerDraw::disabled;
    if (hasFocus())
        state |= ownerDraw::focus;
    return state;
}

void Control::describe(ipc::TreeNode& node) const
{
    WindowBase::describe(node);
    node.focused = hasFocus();
}

} // namespace kv::ui
