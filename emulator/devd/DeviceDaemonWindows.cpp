// Handlers for the window requests of device threads: create, find, enumerate, place, show,
// foreground, parent, style and procedure, for windows of any process.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"

#include "platform/kernel/TextConversion.h"
#include "platform/ui/MessageNumbers.h"

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    // Height in the upper 16 bits, width in the lower. A 240 by 320 window gives 320 << 16 | 240 =
    // 0x014000F0.
    std::uint32_t packSize(const WireRect& rect)
    {
        return (static_cast<std::uint32_t>(rect.height & 0xffff) << 16)
            | static_cast<std::uint32_t>(rect.width & 0xffff);
    }

} // namespace

// On a miss it has already sent the error, so a caller that gets null must return without replying
// again. It suits only requests answered with an ErrorReply; handlers with another reply type look
// the window up themselves.
DeviceWindow* DeviceDaemon::windowFor(Connection& c, std::uint32_t window, const PacketHeader& header)
{
    DeviceWindow* found = windows_.find(window);
    if (!found)
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidWindowHandle });
    return found;
}

void DeviceDaemon::handle(Connection& c, const CreateWindow& request, const PacketHeader& header)
{
    if (!acceptableRect(request.rect)) {
        send(c, header.messageId, header.sequence, WindowReply { errorInvalidParameter, 0 });
        return;
    }
    // Counts the windows the process already owns, so the one that would exceed the limit is
    // refused before anything is created.
    if (windows_.ownedBy(c.processId).size() >= maxWindowsPerProcess) {
        send(c, header.messageId, header.sequence, WindowReply { errorNotEnoughQuota, 0 });
        return;
    }
    DeviceWindow& window = windows_.create(c.processId, c.threadId, request);
    // The surface gets its size before the client learns the id, so a MapSurface that follows the
    // reply can find it.
    surfaces_.resize(window.id, window.rect.width, window.rect.height);
    log_->write(clock_.now(),
        "window " + std::to_string(window.id) + " \"" + kv::kernel::toUtf8(window.title)
            + "\" created by process " + std::to_string(c.processId));
    const std::uint32_t id = window.id;
    send(c, header.messageId, header.sequence, WindowReply { errorSuccess, id });
    if (window.visible())
        activate(id);
}

// Takes the window out of the tables that refer to it, then out of windows_ itself. An unknown id
// is ignored. The owner's queue is found through window->threadId, so that step has to come before
// windows_.destroy.
void DeviceDaemon::destroyWindow(std::uint32_t id)
{
    DeviceWindow* window = windows_.find(id);
    if (!window)
        return;
    // Read while the window still exists; a successor is chosen only after it has gone.
    const bool wasForeground = windows_.foreground() == id;
    timers_.killWindow(id);
    hotKeys_.removeWindow(id);
    surfaces_.remove(id);
    if (auto queue = queues_.find(window->threadId); queue != queues_.end())
        queue->second.dropWindow(id);
    windows_.destroy(id);
    if (wasForeground)
        foregroundLeaves(id);
}

// Ownership is judged by thread, so a request from a second thread of the owning process also
// sends the notice.
void DeviceDaemon::handle(Connection& c, const DestroyWindow& request, const PacketHeader& header)
{
    DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    // Another process may end a window; its owner hears of it so that its own object goes too.
    if (window->threadId != c.threadId)
        notify(*window, ui::message::destroy, 0, 0);
    destroyWindow(request.window);
    send(c, header.messageId, header.sequence, ErrorReply {});
}

void DeviceDaemon::handle(Connection& c, const FindWindow& request, const PacketHeader& header)
{
    // A criterion the caller did not ask for is passed as nullopt, which keeps it distinct from a
    // search for an empty name.
    const auto found = windows_.findByName(request.byClass ? std::optional(request.className) : std::nullopt,
        request.byTitle ? std::optional(request.title) : std::nullopt);
    send(c, header.messageId, header.sequence,
        found ? WindowReply { errorSuccess, *found } : WindowReply { errorFileNotFound, 0 });
}

void DeviceDaemon::handle(Connection& c, const GetRelatedWindow& request, const PacketHeader& header)
{
    // The cast can produce a value that is no enumerator, so each accepted relation is tested by
    // name. A bad one is treated as misbehaviour and gets no reply.
    const auto relation = static_cast<WindowRelation>(request.relation);
    if (relation != WindowRelation::firstTopLevel && relation != WindowRelation::nextSibling
        && relation != WindowRelation::parent && relation != WindowRelation::owner) {
        misbehaved(
            c, std::string(GetRelatedWindow::name) + ": bad relation " + std::to_string(request.relation));
        return;
    }
    // This relation starts from the stack and ignores request.window. An empty stack is a success
    // with window 0, not an error.
    if (relation == WindowRelation::firstTopLevel) {
        const auto& stack = windows_.stack();
        send(c, header.messageId, header.sequence,
            WindowReply { errorSuccess, stack.empty() ? 0 : stack.front() });
        return;
    }
    const DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence, WindowReply { errorInvalidWindowHandle, 0 });
        return;
    }
    const std::uint32_t related = relation == WindowRelation::nextSibling ? windows_.nextSibling(window->id)
        : relation == WindowRelation::parent                              ? window->parent
                                                                          : window->owner;
    send(c, header.messageId, header.sequence, WindowReply { errorSuccess, related });
}

void DeviceDaemon::handle(Connection& c, const GetWindowInfo& request, const PacketHeader& header)
{
    const DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        WindowInfoReply reply;
        reply.error = errorInvalidWindowHandle;
        send(c, header.messageId, header.sequence, reply);
        return;
    }
    send(c, header.messageId, header.sequence,
        WindowInfoReply { errorSuccess, window->processId, window->threadId, window->className, window->title,
            window->rect, window->style, window->exStyle, window->parent, window->owner, window->procedure });
}

void DeviceDaemon::handle(Connection& c, const SetWindowPos& request, const PacketHeader& header)
{
    DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    // Changes are merged into a copy, so a refused request leaves the window as it was. With
    // noMove, a window at (10, 20) sized 100 by 50 and a request for 200 by 80 ends at (10, 20)
    // sized 200 by 80.
    WireRect rect = window->rect;
    if (!(request.flags & ui::position::noMove)) {
        rect.x = request.rect.x;
        rect.y = request.rect.y;
    }
    if (!(request.flags & ui::position::noSize)) {
        rect.width = request.rect.width;
        rect.height = request.rect.height;
    }
    if (!acceptableRect(rect)) {
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidParameter });
        return;
    }
    const std::uint32_t after = request.insertAfter;
    // insertAfter is either one of four special values or the id of an existing window. It is
    // checked before the first change, so an error never leaves the request half applied.
    if (!(request.flags & ui::position::noZOrder) && after != ui::position::top
        && after != ui::position::bottom && after != ui::position::topMost
        && after != ui::position::notTopMost && !windows_.find(after)) {
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidWindowHandle });
        return;
    }
    // Compared before the new rectangle is stored, after which the difference would be lost.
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
    // Hiding is applied before showing, so a request with both flags leaves the window visible.
    if (request.flags & ui::position::hideWindow)
        window->style &= ~ui::style::visible;
    if (request.flags & ui::position::showWindow)
        window->style |= ui::style::visible;
    if (resized) {
        // Without redraw the caller paints when it chooses; what lies beneath is composed anyway.
        if (!(request.flags & ui::position::noRedraw)) {
            // The whole window is marked, in its own coordinates, hence the origin 0, 0 wherever
            // it stands on the screen.
            window->update = { 0, 0, rect.width, rect.height };
            window->erase = true;
        }
        // The surface has its new size before the owner is told, so an owner that maps it again on
        // the size message gets the right one.
        surfaces_.resize(window->id, rect.width, rect.height);
        notify(*window, ui::message::size, 0, packSize(rect));
        deliverTo(window->threadId);
    }
    const std::uint32_t id = window->id;
    const bool visible = window->visible();
    send(c, header.messageId, header.sequence, ErrorReply {});
    // Tests the resulting state, not whether it changed: a visible window that is merely moved is
    // also activated unless noActivate is set.
    if (!visible && windows_.foreground() == id)
        foregroundLeaves(id);
    else if (visible && !(request.flags & ui::position::noActivate))
        activate(id);
}

// The reply value is the visibility before the call, 1 or 0, so it is read before the style
// changes.
void DeviceDaemon::handle(Connection& c, const ShowWindow& request, const PacketHeader& header)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence, ValueReply { errorInvalidWindowHandle, 0 });
        return;
    }
    const bool wasVisible = window->visible();
    const std::uint32_t id = window->id;
    if (request.command == ui::showHide) {
        window->style &= ~ui::style::visible;
        send(c, header.messageId, header.sequence, ValueReply { errorSuccess, wasVisible ? 1u : 0u });
        // The visible bit is already cleared here. The window still exists, so foregroundLeaves
        // can tell it that it lost activation and focus before choosing another.
        if (windows_.foreground() == id)
            foregroundLeaves(id);
        return;
    }
    window->style |= ui::style::visible;
    // Only a window that was hidden needs a full repaint; one already visible keeps whatever
    // update it had pending.
    if (!wasVisible) {
        window->update = { 0, 0, window->rect.width, window->rect.height };
        window->erase = true;
        deliverTo(window->threadId);
    }
    send(c, header.messageId, header.sequence, ValueReply { errorSuccess, wasVisible ? 1u : 0u });
    if (request.command != ui::showNoActivate && request.command != 8 /* show without activating */)
        activate(id);
}

void DeviceDaemon::handle(Connection& c, const SetForegroundWindow& request, const PacketHeader& header)
{
    if (!windowFor(c, request.window, header))
        return;
    send(c, header.messageId, header.sequence, ErrorReply {});
    activate(request.window);
}

void DeviceDaemon::handle(Connection& c, const GetForegroundWindow&, const PacketHeader& header)
{
    send(c, header.messageId, header.sequence, WindowReply { errorSuccess, windows_.foreground() });
}

void DeviceDaemon::handle(Connection& c, const SetParentWindow& request, const PacketHeader& header)
{
    DeviceWindow* window = windows_.find(request.window);
    // Parent 0 means top level and is accepted without a lookup; any other parent must exist.
    if (!window || (request.parent != 0 && !windows_.find(request.parent))) {
        send(c, header.messageId, header.sequence, WindowReply { errorInvalidWindowHandle, 0 });
        return;
    }
    // A window cannot become its own ancestor.
    for (std::uint32_t up = request.parent; up != 0; up = windows_.find(up)->parent)
        if (up == request.window) {
            // The walk starts at the new parent itself, so a window named as its own parent is
            // caught at once. If 5 is the parent of 7, putting 5 under 7 visits 7, then 5, and is
            // refused.
            send(c, header.messageId, header.sequence, WindowReply { errorInvalidParameter, 0 });
            return;
        }
    // Both values are taken before setParent changes the window.
    const std::uint32_t previous = window->parent;
    const bool wasForeground = windows_.foreground() == window->id;
    windows_.setParent(window->id, request.parent);
    send(c, header.messageId, header.sequence, WindowReply { errorSuccess, previous });
    // Only windows without a parent can be activated, so a foreground window that becomes a child
    // has to give up the foreground.
    if (wasForeground && request.parent != 0)
        foregroundLeaves(request.window);
}

void DeviceDaemon::handle(Connection& c, const SetWindowLong& request, const PacketHeader& header)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence, ValueReply { errorInvalidWindowHandle, 0 });
        return;
    }
    std::uint32_t previous = 0;
    switch (request.index) {
    case ui::windowLong::style:
        previous = window->style;
        // Whether it is a child follows from its parent, not from the bits a caller sends.
        window->style = (request.value & ~ui::style::child) | (previous & ui::style::child);
        break;
    case ui::windowLong::exStyle:
        // The exclusive or leaves the top-most bit set only when old and new values differ in it,
        // so the stacking order is touched only on a real change.
        previous = window->exStyle;
        if (((previous ^ request.value) & ui::style::exTopMost) != 0)
            windows_.setTopMost(window->id, (request.value & ui::style::exTopMost) != 0);
        window->exStyle = request.value;
        break;
    case ui::windowLong::procedure:
        previous = window->procedure;
        window->procedure = request.value;
        // Set only when another process installs the procedure. A change by the owner, or a value
        // equal to the window's own id, clears it.
        window->procedureReplaced = window->processId != c.processId && request.value != window->id;
        break;
    default:
        send(c, header.messageId, header.sequence, ValueReply { errorInvalidParameter, 0 });
        return;
    }
    send(c, header.messageId, header.sequence, ValueReply { errorSuccess, previous });
}

void DeviceDaemon::handle(Connection& c, const SetWindowText& request, const PacketHeader& header)
{
    DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    window->title = request.text;
    send(c, header.messageId, header.sequence, ErrorReply {});
}

// Makes a top-level window the foreground one. A missing window or a child is ignored, and one
// already in the foreground is only raised, without messages. Otherwise the old window is told it
// is inactive, the new one that it is active, then the old one loses focus and the new one gains
// it.
void DeviceDaemon::activate(std::uint32_t id, std::uint32_t how)
{
    const std::uint32_t previous = windows_.foreground();
    DeviceWindow* next = windows_.find(id);
    if (!next || next->parent != 0)
        return;
    // Raised within its band: a top-most window stays above it.
    windows_.raise(id);
    if (previous == id)
        return;
    windows_.setForeground(id);
    // Null when there was no foreground window or it has since been destroyed; then only the new
    // window is notified.
    DeviceWindow* old = windows_.find(previous);
    if (old)
        notify(*old, ui::message::activate, ui::activeInactive, id);
    notify(*next, ui::message::activate, how, previous);
    if (old)
        notify(*old, ui::message::killFocus, id, 0);
    notify(*next, ui::message::setFocus, previous, 0);
}

// Takes the foreground from a window that was hidden, destroyed or made a child, and hands it to
// the first other visible window in the stack. If there is none, the foreground stays 0.
void DeviceDaemon::foregroundLeaves(std::uint32_t id)
{
    // Cleared first, so activate sees no previous window and does not send the leaving one a
    // second round of messages.
    if (windows_.foreground() == id)
        windows_.setForeground(0);
    if (DeviceWindow* gone = windows_.find(id)) {
        notify(*gone, ui::message::activate, ui::activeInactive, 0);
        notify(*gone, ui::message::killFocus, 0, 0);
    }
    for (std::uint32_t candidate : windows_.stack())
        if (candidate != id && windows_.find(candidate)->visible()) {
            // The loop must end right after this call, because activate raises the candidate and
            // so may reorder the stack being walked.
            activate(candidate);
            return;
        }
}

// Each window goes through the full destroyWindow, so the foreground may pass briefly to another
// window of the same process before that one is destroyed as well.
void DeviceDaemon::windowsOfProcessGone(std::uint32_t processId)
{
    for (std::uint32_t id : windows_.ownedBy(processId))
        destroyWindow(id);
}

} // namespace kv::devd
