/*
 * Gives free functions on window ids one front, whoever holds the window. Calls that support
 * controls first try onControl, which answers from this process; other ids become a request to
 * devd over the current thread's connection. Calls that can activate windows also let MessagePump
 * handle this thread's own queued messages before they return. Results are reduced to a bool, an
 * id or an optional, with the reason for a failure kept per thread for lastError().
 */
#include "platform/ui/WindowCalls.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

namespace kv::ui {

using namespace kv::ipc;
using kv::kernel::DeviceConnection;

namespace {

    // One value per thread, so a failure on one thread cannot overwrite what another is about to
    // read.
    thread_local std::uint32_t threadError = errorSuccess;

    WireRect toWire(const gfx::Rect& rect)
    {
        // The wire form holds position and size where Rect holds edges: edges 10, 20, 110, 70
        // travel as 10, 20, 100, 50, and fromWire reverses it.
        return { rect.left, rect.top, rect.width(), rect.height() };
    }
    gfx::Rect fromWire(const WireRect& rect)
    {
        return gfx::Rect::fromSize(rect.x, rect.y, rect.width, rect.height);
    }

    // Makes a call on this thread's connection; the reply's error becomes lastError().
    template<typename Request> std::optional<typename Request::Reply> call(const Request& request)
    {
        // Compiled in just for requests that have a window field. devd does not know control ids,
        // so one that gets this far is refused here as an invalid handle, without a round trip.
        if constexpr (requires { request.window; })
            if (WindowRegistry::isControlId(request.window)) {
                threadError = errorInvalidWindowHandle;
                return std::nullopt;
            }
        DeviceConnection* connection = DeviceConnection::current();
        // A thread without a connection gets errorNotSupported and an empty result, which callers
        // turn into their own failure value.
        if (!connection) {
            threadError = errorNotSupported;
            return std::nullopt;
        }
        auto reply = connection->call(request);
        if constexpr (requires { reply.error; })
            threadError = reply.error;
        return reply;
    }

    // A call that may activate windows: what devd queued for this thread's own windows meanwhile is
    // handled before the call returns, as on the handheld.
    template<typename Request> std::optional<Delivery> callHandlingOwnMessages(const Request& request)
    {
        auto reply = call(request);
        if (!reply)
            return std::nullopt;
        // Handlers of this thread's windows can run inside this step, so callers must expect
        // window state to have changed by the time it returns.
        return MessagePump::finishCall(*reply);
    }

    bool succeeded(const auto& reply)
    {
        // Tests for a reply first, so a call that never got one counts as failed and is not
        // dereferenced.
        return reply && reply->error == errorSuccess;
    }

    // Controls live only in this process: a call on one is answered here and never reaches devd.
    // An id from the controls' range that is not one of this thread's is simply not a window.
    template<typename Call> std::optional<bool> onControl(WindowId window, Call&& call)
    {
        if (!WindowRegistry::isControlId(window))
            return std::nullopt;
        Control* control = WindowRegistry::instance().findControl(window);
        if (!control || !control->ownedByThisThread()) {
            threadError = errorInvalidWindowHandle;
            return false;
        }
        // Cleared before the call and not after, so that an error set while the control does its
        // work survives for lastError().
        threadError = errorSuccess;
        return call(*control);
    }

} // namespace

std::uint32_t lastError()
{
    return threadError;
}

namespace detail {
    void setLastError(std::uint32_t error)
    {
        threadError = error;
    }
} // namespace detail

WindowId createWindow(const WindowCreation& creation)
{
    auto reply = call(CreateWindow { creation.className, creation.title, creation.style, creation.exStyle,
        toWire(creation.rect), creation.owner });
    // 0 is the failure value; lastError() then has the reason.
    return succeeded(reply) ? reply->window : 0;
}

bool destroyWindow(WindowId window)
{
    if (const auto local = onControl(window, [](Control& control) { return control.destroyWindow(); }))
        return *local;
    return succeeded(callHandlingOwnMessages(DestroyWindow { window }));
}

WindowId findWindow(
    const std::optional<std::u16string>& className, const std::optional<std::u16string>& title)
{
    // Each name travels with a flag saying whether it was given, so devd can tell an omitted name
    // from one to be matched.
    auto reply = call(FindWindow {
        className.has_value(), className.value_or(u""), title.has_value(), title.value_or(u"") });
    return succeeded(reply) ? reply->window : 0;
}

WindowId firstWindow()
{
    auto reply = call(GetRelatedWindow { 0, static_cast<std::uint8_t>(WindowRelation::firstTopLevel) });
    return succeeded(reply) ? reply->window : 0;
}

WindowId nextWindow(WindowId window)
{
    // Continues a walk begun with firstWindow. A failed call also gives 0, so a loop that runs
    // until 0 stops on errors too.
    auto reply = call(GetRelatedWindow { window, static_cast<std::uint8_t>(WindowRelation::nextSibling) });
    return succeeded(reply) ? reply->window : 0;
}

std::optional<WindowInfo> windowInfo(WindowId window)
{
    auto reply = call(GetWindowInfo { window });
    if (!succeeded(reply))
        return std::nullopt;
    return WindowInfo { reply->processId, reply->threadId, reply->className, reply->title,
        fromWire(reply->rect), reply->style, reply->exStyle, reply->parent, reply->owner, reply->procedure };
}

bool setWindowPos(WindowId window, WindowId insertAfter, const gfx::Rect& rect, std::uint32_t flags)
{
    return succeeded(callHandlingOwnMessages(SetWindowPos { window, insertAfter, toWire(rect), flags }));
}

bool showWindow(WindowId window, std::uint32_t command)
{
    if (const auto local = onControl(window, [&](Control& control) { return control.show(command); }))
        return *local;
    auto reply = callHandlingOwnMessages(ShowWindow { window, command });
    // False covers both a failed call and a successful one whose result was zero.
    return succeeded(reply) && reply->result != 0;
}

bool setForegroundWindow(WindowId window)
{
    return succeeded(callHandlingOwnMessages(SetForegroundWindow { window }));
}

WindowId foregroundWindow()
{
    auto reply = call(GetForegroundWindow {});
    // Just the arrival of a reply is checked here, not its error field.
    return reply ? reply->window : 0;
}

WindowId setParent(WindowId window, WindowId parent)
{
    auto reply = call(SetParentWindow { window, parent });
    return succeeded(reply) ? reply->window : 0;
}

std::uint32_t setWindowLong(WindowId window, std::int32_t index, std::uint32_t value)
{
    auto reply = call(SetWindowLong { window, index, value });
    // A return of 0 is ambiguous: either the call failed or the value sent back was itself 0.
    return succeeded(reply) ? reply->value : 0;
}

bool setWindowText(WindowId window, const std::u16string& text)
{
    if (const auto local = onControl(window, [&](Control& control) { return control.setText(text); }))
        return *local;
    return succeeded(call(SetWindowText { window, text }));
}

bool postMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // The message is given to the control's own post, since a control has no queue in devd to put
    // it in.
    if (const auto local
        = onControl(window, [&](Control& control) { return control.post(message, wParam, lParam); }))
        return *local;
    return succeeded(call(PostMessage { window, message, wParam, lParam }));
}

std::uint32_t sendMessage(WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // No onControl step here: ids of every kind, controls included, are passed to the pump as they
    // are.
    return MessagePump::send(window, message, wParam, lParam);
}

void postQuitMessage(std::int32_t exitCode)
{
    // The reply is dropped because the function returns nothing; keyEvent does the same.
    call(PostQuitMessage { exitCode });
}

std::uint32_t registerMessage(const std::u16string& name)
{
    auto reply = call(RegisterMessage { name });
    return succeeded(reply) ? reply->value : 0;
}

bool setTimer(WindowId window, std::uint32_t timerId, std::uint32_t milliseconds)
{
    if (const auto local
        = onControl(window, [&](Control& control) { return control.setTimer(timerId, milliseconds); }))
        return *local;
    return succeeded(call(SetTimer { window, timerId, milliseconds }));
}

bool killTimer(WindowId window, std::uint32_t timerId)
{
    if (const auto local = onControl(window, [&](Control& control) { return control.killTimer(timerId); }))
        return *local;
    return succeeded(call(KillTimer { window, timerId }));
}

bool invalidate(WindowId window, bool erase)
{
    if (const auto local = onControl(window, [&](Control& control) { return control.invalidate(erase); }))
        return *local;
    // The true flag asks for the whole window, so the rectangle stays empty; the overload below
    // sends false with a real area.
    return succeeded(call(InvalidateWindow { window, true, {}, erase }));
}

bool invalidate(WindowId window, const gfx::Rect& area, bool erase)
{
    return succeeded(call(InvalidateWindow { window, false, toWire(area), erase }));
}

std::optional<gfx::Rect> takeUpdate(WindowId window)
{
    auto reply = call(TakeUpdate { window });
    // A missing value means the call failed. An empty rectangle is still a success, and validate
    // relies on that difference.
    if (!succeeded(reply))
        return std::nullopt;
    return fromWire(reply->update);
}

gfx::Rect screenRect()
{
    auto reply = call(GetScreen {});
    // The screen's origin is fixed at (0, 0). Without a reply the result is a default rectangle,
    // so callers that divide by its size should check it first.
    return reply ? gfx::Rect::fromSize(0, 0, static_cast<int>(reply->width), static_cast<int>(reply->height))
                 : gfx::Rect {};
}

bool validate(WindowId window)
{
    // Taking the update is what marks the window as painted; the rectangle itself is not needed.
    return takeUpdate(window).has_value();
}

bool updateWindow(WindowId window)
{
    // A window of this thread paints directly, a control with its window; any other window is
    // painted by its owner while we wait.
    if (const auto local = onControl(window, [](Control& control) {
            // Repeats the call with the top-level window's id, which is no control id and so
            // reaches the registry lookup below. A control that no longer has a top-level window
            // gives false.
            Window* top = control.topLevel();
            return top && updateWindow(top->id());
        }))
        return *local;
    WindowBase* local = WindowRegistry::instance().find(window);
    if (!local || !local->ownedByThisThread())
        return MessagePump::update(window);
    // The paint message goes straight to the object, not through the queue, so drawing is finished
    // when this returns. The result is true whatever the handler answered.
    local->handleMessage(message::paint, 0, 0);
    return true;
}

bool registerHotKey(WindowId window, std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtualKey)
{
    return succeeded(call(RegisterHotKey { window, id, modifiers, virtualKey }));
}

bool unregisterHotKey(WindowId window, std::uint32_t id)
{
    return succeeded(call(UnregisterHotKey { window, id }));
}

bool unregisterFunctionKey(std::uint32_t modifiers, std::uint32_t virtualKey)
{
    return succeeded(call(ReleaseFunctionKey { modifiers, virtualKey }));
}

void keyEvent(std::uint8_t virtualKey, std::uint32_t flags)
{
    call(KeyEvent { virtualKey, flags });
}

} // namespace kv::ui
