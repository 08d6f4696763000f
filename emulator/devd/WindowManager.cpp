/*
 * Carries out window requests from programs against one WindowTable and turns the resulting
 * changes into messages, surface sizes and device events. A typical request looks its window up by
 * id, is checked before anything is changed, alters the table, and then has MessageService tell
 * the threads concerned. Changes of foreground go through activate, either directly or by way of
 * foregroundLeaves, which picks a successor when the current window is hidden, destroyed or made a
 * child. The order matters there: messages and the choice of a successor read the leaving window's
 * entry, so it must stay in the table until they are done. Painting is tracked per window as one
 * pending rectangle, filled by invalidation and emptied when it is taken.
 */
#include "emulator/devd/WindowManager.h"

#include "emulator/devd/MessageService.h"
#include "emulator/devd/ScreenService.h"

#include "platform/kernel/TextConversion.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    // Height goes into the high 16 bits and width into the low 16, each masked so that neither
    // spills into the other. A window 240 wide and 320 high gives 320 << 16 | 240, which is
    // 0x014000F0.
    std::uint32_t packSize(const WireRect& rect)
    {
        return (static_cast<std::uint32_t>(rect.height & 0xffff) << 16)
            | static_cast<std::uint32_t>(rect.width & 0xffff);
    }

} // namespace

WindowManager::WindowManager(DeviceContext& device, MessageService& messages, ScreenService& screen)
    : device_(device)
    , messages_(messages)
    , screen_(screen)
{
}

// Both refusals come before the table is touched, so a refused request uses up no id and leaves no
// entry behind. The new window is always top-level; it becomes a child only through a later
// SetWindowLong-independent request, SetParentWindow.
Answer<WindowReply> WindowManager::handle(const Caller& caller, const CreateWindow& request)
{
    if (!acceptableRect(request.rect))
        return WindowReply { errorInvalidParameter, 0 };
    // The count covers the whole process, whichever thread created the windows, and includes those
    // that have become children. With 1000 held, the next request is refused.
    if (windows_.ownedBy(caller.processId).size() >= maxWindowsPerProcess)
        return WindowReply { errorNotEnoughQuota, 0 };
    DeviceWindow& window = windows_.create(caller.processId, caller.threadId, request);
    // The surface is sized even for a window created hidden, because showing it later does not
    // size it.
    screen_.surfaces().resize(window.id, window.rect.width, window.rect.height);
    device_.log.write(device_.clock.now(),
        "window " + std::to_string(window.id) + " \"" + kv::kernel::toUtf8(window.title)
            + "\" created by process " + std::to_string(caller.processId));
    const std::uint32_t id = window.id;
    // Activation is attached to the answer as a follow-up instead of being run here. It captures
    // the id and not the reference, so activate looks the window up again and does nothing if it
    // has gone by then.
    Answer<WindowReply> answer(WindowReply { errorSuccess, id });
    if (window.visible())
        return std::move(answer).andThen([this, id] { activate(id); });
    return answer;
}

// The steps run from the outside in: foreground handed on, owner told, event raised, entry erased.
// The first three need the entry, because nextToActivate reads its owner and the messages and the
// event are given the window itself. An unknown id ends quietly.
void WindowManager::destroy(std::uint32_t id, bool tellOwner)
{
    // The window hears of losing activation and focus before it hears it is destroyed.
    if (windows_.foreground() == id)
        foregroundLeaves(id);
    // Looked up only after the foreground has been handed on, so the pointer reflects the table as
    // that step left it.
    const DeviceWindow* window = windows_.find(id);
    if (!window)
        return;
    if (tellOwner)
        messages_.notify(*window, ui::message::destroy, 0, 0);
    device_.events.windowDestroyed(*window);
    // From here on the pointer above is dangling. The table also clears this id from windows that
    // had it as parent or owner, so no entry keeps a link to it.
    windows_.destroy(id);
}

Answer<Delivery> WindowManager::handle(const Caller& caller, const DestroyWindow& request)
{
    const DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return resultDelivery(errorInvalidWindowHandle);
    // Another thread may end a window; its owner hears of it so that its own object goes too.
    destroy(request.window, window->threadId != caller.threadId);
    // The entry has been erased, so nothing may be read through the window pointer any more; the
    // thread comparison was made before the call for that reason.
    return messages_.answerAfterOwnMessages(caller, errorSuccess);
}

// A criterion that is not asked for is passed as nullopt and matches every window. With neither
// asked for, the result is simply the top of the stack, and error with id 0 only if the stack is
// empty. Children are not in the stack and so are not found.
Answer<WindowReply> WindowManager::handle(const Caller&, const FindWindow& request)
{
    const auto found = windows_.findByName(request.byClass ? std::optional(request.className) : std::nullopt,
        request.byTitle ? std::optional(request.title) : std::nullopt);
    return found ? WindowReply { errorSuccess, *found } : WindowReply { errorFileNotFound, 0 };
}

// The relation arrives as a plain number, so it is compared with the known values before use;
// another number is refused outright instead of being answered with an error code. An existing
// window without the relative asked for gives success with id 0.
Answer<WindowReply> WindowManager::handle(const Caller&, const GetRelatedWindow& request)
{
    const auto relation = static_cast<WindowRelation>(request.relation);
    if (relation != WindowRelation::firstTopLevel && relation != WindowRelation::nextSibling
        && relation != WindowRelation::parent && relation != WindowRelation::owner)
        return Refusal { std::string(GetRelatedWindow::name) + ": bad relation "
            + std::to_string(request.relation) };
    // This relation is about the whole stack, so it is answered before the lookup and the
    // request's window is ignored.
    if (relation == WindowRelation::firstTopLevel) {
        const auto& stack = windows_.stack();
        return WindowReply { errorSuccess, stack.empty() ? 0 : stack.front() };
    }
    const DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return WindowReply { errorInvalidWindowHandle, 0 };
    const std::uint32_t related = relation == WindowRelation::nextSibling ? windows_.nextSibling(window->id)
        : relation == WindowRelation::parent                              ? window->parent
                                                                          : window->owner;
    return WindowReply { errorSuccess, related };
}

Answer<WindowInfoReply> WindowManager::handle(const Caller&, const GetWindowInfo& request)
{
    const DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        WindowInfoReply reply;
        reply.error = errorInvalidWindowHandle;
        return reply;
    }
    return WindowInfoReply { errorSuccess, window->processId, window->threadId, window->className,
        window->title, window->rect, window->style, window->exStyle, window->parent, window->owner,
        window->procedure };
}

// The new rectangle is built in a copy and the stacking target is checked before the first write,
// so a refused request changes nothing. After that the order is place, stacking, visibility,
// painting and last activation, which depends on whether the window ended up visible.
Answer<Delivery> WindowManager::handle(const Caller& caller, const SetWindowPos& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return resultDelivery(errorInvalidWindowHandle);
    // Starting from the current rectangle keeps whatever the flags exclude. For a window at 10,20
    // sized 100 by 50, a request for 0,0 and 200 by 80 with noMove gives 10,20 and 200 by 80.
    WireRect rect = window->rect;
    if (!(request.flags & ui::position::noMove)) {
        rect.x = request.rect.x;
        rect.y = request.rect.y;
    }
    if (!(request.flags & ui::position::noSize)) {
        rect.width = request.rect.width;
        rect.height = request.rect.height;
    }
    if (!acceptableRect(rect))
        return resultDelivery(errorInvalidParameter);
    const std::uint32_t after = request.insertAfter;
    if (!(request.flags & ui::position::noZOrder) && after != ui::position::top
        && after != ui::position::bottom && after != ui::position::topMost
        && after != ui::position::notTopMost && !windows_.find(after))
        return resultDelivery(errorInvalidWindowHandle);
    // Compared before the assignment below, which overwrites the old size. A plain move therefore
    // leaves the update region alone and sends no size message.
    const bool resized = rect.width != window->rect.width || rect.height != window->rect.height;
    window->rect = rect;
    if (!(request.flags & ui::position::noZOrder)) {
        if (after == ui::position::topMost || after == ui::position::notTopMost)
            windows_.setTopMost(window->id, after == ui::position::topMost);
        else if (after == ui::position::top)
            windows_.raise(window->id);
        else if (after == ui::position::bottom)
            windows_.lower(window->id);
        else
            windows_.placeBelow(window->id, after);
    }
    // Hiding this way leaves activation, foreground and focus where they are, as on the handheld.
    if (request.flags & ui::position::hideWindow)
        window->style &= ~ui::style::visible;
    // Only the step from hidden to visible invalidates; a window already showing keeps its pending
    // region. The test reads the style after the hide flag was applied, so with both flags set the
    // window is hidden, shown again and fully repainted.
    if ((request.flags & ui::position::showWindow) && !window->visible()) {
        window->style |= ui::style::visible;
        invalidateAll(*window);
        messages_.deliverTo(window->threadId);
    }
    // The window already has its new rectangle here, so invalidateAll covers the new size. The
    // surface is resized before the size message is queued, so the owner does not hear of a size
    // its surface lacks.
    if (resized) {
        // Without redraw the caller paints when it chooses; what lies beneath is composed anyway.
        if (!(request.flags & ui::position::noRedraw))
            invalidateAll(*window);
        screen_.surfaces().resize(window->id, rect.width, rect.height);
        messages_.notify(*window, ui::message::size, 0, packSize(rect));
        messages_.deliverTo(window->threadId);
    }
    if (window->visible() && !(request.flags & ui::position::noActivate))
        activate(window->id);
    return messages_.answerAfterOwnMessages(caller, errorSuccess);
}

// The answer carries the visibility from before the request, 1 or 0, so it has to be read before
// the style changes. Hiding, unlike the hide flag of SetWindowPos, also hands on the foreground.
Answer<Delivery> WindowManager::handle(const Caller& caller, const ShowWindow& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return resultDelivery(errorInvalidWindowHandle);
    const std::uint32_t wasVisible = window->visible() ? 1 : 0;
    const std::uint32_t id = window->id;
    if (request.command == ui::showHide) {
        window->style &= ~ui::style::visible;
        // The visible bit is already cleared, but foreground() still names this window, which is
        // how activate knows whom to tell that it lost activation.
        if (windows_.foreground() == id)
            foregroundLeaves(id);
        return messages_.answerAfterOwnMessages(caller, errorSuccess, wasVisible);
    }
    window->style |= ui::style::visible;
    // Showing a window that is already visible must not force a repaint, though it may still be
    // activated below.
    if (!wasVisible) {
        invalidateAll(*window);
        messages_.deliverTo(window->threadId);
    }
    if (request.command != ui::showNoActivate && request.command != 8 /* show without activating */)
        activate(id);
    return messages_.answerAfterOwnMessages(caller, errorSuccess, wasVisible);
}

// Success means that the window exists. Whether it takes the foreground is decided in activate,
// which passes over children and windows with the no-activate style.
Answer<Delivery> WindowManager::handle(const Caller& caller, const SetForegroundWindow& request)
{
    if (!windows_.find(request.window))
        return resultDelivery(errorInvalidWindowHandle);
    activate(request.window);
    return messages_.answerAfterOwnMessages(caller, errorSuccess);
}

Answer<WindowReply> WindowManager::handle(const Caller&, const GetForegroundWindow&)
{
    return WindowReply { errorSuccess, windows_.foreground() };
}

// Answers with the former parent, 0 for a window that was top-level. A parent of 0 in the request
// makes the window top-level again, so only other values must name an existing window.
Answer<WindowReply> WindowManager::handle(const Caller&, const SetParentWindow& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window || (request.parent != 0 && !windows_.find(request.parent)))
        return WindowReply { errorInvalidWindowHandle, 0 };
    // A window cannot become its own ancestor.
    for (std::uint32_t up = request.parent; up != 0; up = windows_.find(up)->parent)
        if (up == request.window)
            return WindowReply { errorInvalidParameter, 0 };
    const std::uint32_t previous = window->parent;
    // Read before setParent, which clears the foreground when it turns that window into a child.
    const bool wasForeground = windows_.foreground() == window->id;
    windows_.setParent(window->id, request.parent);
    Answer<WindowReply> answer(WindowReply { errorSuccess, previous });
    if (wasForeground && request.parent != 0)
        return std::move(answer).andThen([this, id = request.window] { foregroundLeaves(id); });
    return answer;
}

// Each case saves the old value before writing, because that is what the caller gets back. An
// unknown index changes nothing.
Answer<ValueReply> WindowManager::handle(const Caller& caller, const SetWindowLong& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return ValueReply { errorInvalidWindowHandle, 0 };
    std::uint32_t previous = 0;
    switch (request.index) {
    case ui::windowLong::style:
        previous = window->style;
        // Whether it is a child follows from its parent, not from the bits a caller sends.
        window->style = (request.value & ~ui::style::child) | (previous & ui::style::child);
        break;
    case ui::windowLong::exStyle:
        previous = window->exStyle;
        // The top-most bit decides the band, so changing it must also restack the window. Acting
        // only on a flipped bit matters, since setTopMost puts the window at the top of its band
        // and other style changes should not raise it.
        if (((previous ^ request.value) & ui::style::exTopMost) != 0)
            windows_.setTopMost(window->id, (request.value & ui::style::exTopMost) != 0);
        window->exStyle = request.value;
        break;
    case ui::windowLong::procedure:
        previous = window->procedure;
        window->procedure = request.value;
        // A window starts with its own id as procedure value. Another process writing a different
        // value sets the mark; writing the id back, or any write from the owning process, clears
        // it.
        window->procedureReplaced = window->processId != caller.processId && request.value != window->id;
        break;
    default:
        return ValueReply { errorInvalidParameter, 0 };
    }
    return ValueReply { errorSuccess, previous };
}

Answer<ErrorReply> WindowManager::handle(const Caller&, const SetWindowText& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    window->title = request.text;
    return ErrorReply {};
}

// A request that misses the window altogether still succeeds, leaving both the region and the
// erase mark as they were.
Answer<ErrorReply> WindowManager::handle(const Caller&, const InvalidateWindow& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    WireRect area = request.whole ? WireRect { 0, 0, window->rect.width, window->rect.height } : request.rect;
    if (!acceptableRect(area))
        return ErrorReply { errorInvalidParameter };
    // Kept as one bounding rectangle, clipped to the window.
    const auto clip
        = [&](std::int64_t value, std::int64_t limit) { return std::clamp<std::int64_t>(value, 0, limit); };
    // Edges are used instead of sizes, so clipping and joining are plain minimums and maximums. In
    // a window of 100 by 80, the area 90,70 sized 20 by 20 has edges 90, 70, 100, 80 and is cut to
    // 10 by 10.
    const std::int64_t left = clip(area.x, window->rect.width), top = clip(area.y, window->rect.height);
    const std::int64_t right = clip(std::int64_t { area.x } + area.width, window->rect.width);
    const std::int64_t bottom = clip(std::int64_t { area.y } + area.height, window->rect.height);
    if (right > left && bottom > top) {
        WireRect& update = window->update;
        // An empty region must not take part in the union, or its 0,0 corner would stretch the
        // result. Joining the pending 10,10 sized 20 by 20 with the clipped area above gives edges
        // 10, 10, 100, 80, stored as 10,10 sized 90 by 70.
        const bool empty = update.width <= 0 || update.height <= 0;
        const std::int64_t l = empty ? left : std::min<std::int64_t>(left, update.x);
        const std::int64_t t = empty ? top : std::min<std::int64_t>(top, update.y);
        const std::int64_t r = empty ? right : std::max<std::int64_t>(right, update.x + update.width);
        const std::int64_t b = empty ? bottom : std::max<std::int64_t>(bottom, update.y + update.height);
        update = { static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
            static_cast<std::int32_t>(r - l), static_cast<std::int32_t>(b - t) };
        // Once asked for, erasing stays due until TakeUpdate, even if later requests do not want
        // it.
        window->erase = window->erase || request.erase;
    }
    return Answer<ErrorReply>(ErrorReply {}).andThen([this, threadId = window->threadId] {
        messages_.deliverTo(threadId);
    });
}

// Taking the region also marks the window as valid: it is copied into the reply before being
// cleared, so a second call without a new invalidation gets an empty rectangle.
Answer<PaintReply> WindowManager::handle(const Caller&, const TakeUpdate& request)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window)
        return PaintReply { errorInvalidWindowHandle, {}, false };
    PaintReply reply { errorSuccess, window->update, window->erase };
    window->update = {};
    window->erase = false;
    return reply;
}

// The z value counts from 0 at the top. The lookup is dereferenced unchecked because the stack
// holds only ids present in the table.
Answer<WindowListReply> WindowManager::handle(const Caller&, const ListWindows&)
{
    WindowListReply reply;
    std::uint32_t z = 0;
    for (std::uint32_t id : windows_.stack()) {
        const DeviceWindow& window = *windows_.find(id);
        reply.windows.push_back({ id, window.processId, window.className, window.title, window.rect,
            window.visible(), window.topMost(), z++, windows_.foreground() == id });
    }
    return reply;
}

void WindowManager::invalidateAll(DeviceWindow& window)
{
    window.update = { 0, 0, window.rect.width, window.rect.height };
    window.erase = true;
}

// Raising and taking the foreground are separate: a visible window that already has the
// foreground, or that may not be activated, is still raised but causes no messages. Unknown
// windows and children are ignored.
void WindowManager::activate(std::uint32_t id, std::uint32_t how)
{
    const std::uint32_t previous = windows_.foreground();
    DeviceWindow* next = windows_.find(id);
    if (!next || next->parent != 0)
        return;
    // Raised within its band (a top-most window stays above it); a hidden window takes the
    // foreground without coming to the front of what is seen.
    if (next->visible())
        windows_.raise(id);
    if (previous == id || (next->exStyle & ui::style::exNoActivate))
        return;
    // Set before the messages are queued, so whoever reads the foreground while they are handled
    // already sees the new window.
    windows_.setForeground(id);
    DeviceWindow* old = windows_.find(previous);
    // A thread that has not fetched a change away from this state yet need not hear of the way back.
    const bool oldStale = old && messages_.dropStaleActivation(old->threadId, id);
    // When both windows belong to one thread a single drop serves for both, so its result is
    // reused instead of asking again.
    const bool nextStale = old && old->threadId == next->threadId
        ? oldStale
        : messages_.dropStaleActivation(next->threadId, id);
    // The handheld names the other window in the activate message only within one process.
    const bool oneProcess = old && old->processId == next->processId;
    // Four messages in a fixed order: the old window is deactivated, the new one activated, then
    // the old loses the focus and the new gains it. A side whose stale change was dropped gets
    // neither of its two. The focus messages name the other window even across processes.
    if (old && !oldStale)
        messages_.notifyActivation(
            *old, ui::message::activate, ui::activeInactive, oneProcess ? id : 0, previous);
    if (!nextStale)
        messages_.notifyActivation(*next, ui::message::activate, how, oneProcess ? previous : 0, previous);
    if (old && !oldStale)
        messages_.notifyActivation(*old, ui::message::killFocus, id, 0, previous);
    if (!nextStale)
        messages_.notifyActivation(*next, ui::message::setFocus, previous, 0, previous);
    device_.events.windowActivated(*next);
}

// The leaving window is excluded by id because during destruction it is still stacked and may
// still be visible. The search runs from the top, so an eligible top-most window wins over
// ordinary ones.
std::uint32_t WindowManager::nextToActivate(std::uint32_t leaving) const
{
    const auto eligible = [&](const DeviceWindow* window) {
        return window && window->id != leaving && window->parent == 0 && window->visible()
            && window->enabled() && !(window->exStyle & ui::style::exNoActivate);
    };
    // An owner of 0 finds no window, and the null result fails the eligibility test, so windows
    // without an owner fall through to the stack.
    if (const DeviceWindow* gone = windows_.find(leaving))
        if (const DeviceWindow* owner = windows_.find(gone->owner); eligible(owner))
            return owner->id;
    for (std::uint32_t candidate : windows_.stack())
        if (eligible(windows_.find(candidate)))
            return candidate;
    return 0;
}

// With a successor, activate tells both sides. Without one the foreground becomes 0 and only the
// leaving window hears of it, first losing activation and then the focus, unless a stale change
// was dropped instead.
void WindowManager::foregroundLeaves(std::uint32_t id)
{
    if (const std::uint32_t next = nextToActivate(id)) {
        activate(next);
        return;
    }
    windows_.setForeground(0);
    const DeviceWindow* gone = windows_.find(id);
    if (!gone || messages_.dropStaleActivation(gone->threadId, 0))
        return;
    messages_.notifyActivation(*gone, ui::message::activate, ui::activeInactive, 0, id);
    messages_.notifyActivation(*gone, ui::message::killFocus, 0, 0, id);
}

// The ids are collected before anything is destroyed, because each destruction alters the stack
// being walked.
void WindowManager::threadEnded(DeviceThread& thread)
{
    // Stacked windows go first, in z-order, so each next activation sees what stays.
    std::vector<std::uint32_t> owned;
    for (std::uint32_t id : windows_.stack())
        if (windows_.find(id)->threadId == thread.id)
            owned.push_back(id);
    // Children are missing from the stack, so they are picked up from the process's windows,
    // leaving out other threads' windows and those already listed.
    for (std::uint32_t id : windows_.ownedBy(thread.processId))
        if (windows_.find(id)->threadId == thread.id
            && std::find(owned.begin(), owned.end(), id) == owned.end())
            owned.push_back(id);
    // The owner is not told, since the thread that would receive the message is the one that
    // ended.
    for (std::uint32_t id : owned)
        destroy(id, false);
}

} // namespace kv::devd
