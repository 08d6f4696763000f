// Messages between device threads: post, send and its answer, get message, quit, timers, paint,
// registered names, hot keys and keyboard events. A thread waiting for a message or for the answer
// to its send is held, and answered the moment something for it arrives, so a held thread always
// counts as settled.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    // Changes ASCII letters only. Names that differ in the case of other letters stay different
    // names.
    std::u16string upperCased(std::u16string text)
    {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        return text;
    }

    // Despite its name it also serves with errorSuccess, to complete a send that no window
    // procedure will handle; the result then keeps its default.
    Delivery failedDelivery(std::uint32_t error)
    {
        Delivery delivery;
        delivery.kind = static_cast<std::uint8_t>(DeliveryKind::result);
        delivery.error = error;
        return delivery;
    }

    // Keys that the handheld's hardware buttons send together with the Windows key.
    bool isHardwareButton(std::uint8_t key)
    {
        return (key >= ui::key::app1 && key <= ui::key::app6) || key == ui::key::power || key == ui::key::talk
            || key == ui::key::end || key == ui::key::leftSoftKey || key == ui::key::rightSoftKey
            || key == ui::key::flip || key == ui::key::process;
    }

    // Gives the bit the key has in heldModifiers_, or 0 for a key that is no modifier, which
    // keyStroke takes as leaving the mask alone.
    std::uint32_t modifierOf(std::uint8_t key)
    {
        switch (key) {
        case 0x10:
            return ui::modifier::shift;
        case 0x11:
            return ui::modifier::control;
        case 0x12:
            return ui::modifier::alt;
        case ui::key::windows:
            return ui::modifier::windows;
        default:
            return 0;
        }
    }

} // namespace

// Puts the message among the sent ones with send id 0, so no sender waits for its result and devd
// goes on at once.
void DeviceDaemon::notify(
    const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (window.procedureReplaced)
        return;
    // A thread that stopped reading misses notifications rather than growing devd.
    if (queues_[window.threadId].pushSent({ window.id, message, wParam, lParam, clock_.tickCount(), 0 }))
        deliverTo(window.threadId);
}

std::uint32_t DeviceDaemon::post(
    const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam, bool input)
{
    if (window.procedureReplaced)
        return errorSuccess;
    const DeviceThread* thread = processes_->thread(window.threadId);
    if (!thread || thread->state == DeviceThread::State::ended)
        return errorInvalidWindowHandle;
    // Indexing creates the queue on first use, so a thread that has never fetched a message can
    // already receive some.
    MessageQueue& queue = queues_[window.threadId];
    const QueuedMessage queued { window.id, message, wParam, lParam, clock_.tickCount(), 0 };
    // A full queue refuses the message, and the caller learns of it through the quota error;
    // notify, by contrast, drops silently.
    if (!(input ? queue.postInput(queued) : queue.post(queued)))
        return errorNotEnoughQuota;
    // Wakes the thread if it is held in GetMessage with a filter that accepts the message;
    // otherwise the message waits in the queue.
    deliverTo(window.threadId);
    return errorSuccess;
}

std::optional<Delivery> DeviceDaemon::nextMessage(
    std::uint32_t threadId, const MessageFilter& filter, bool remove)
{
    // Paint messages are never queued. They are made up on demand from a window's update
    // rectangle, so however many invalidations came before, a fetch sees one paint per window. The
    // ignored flag would say whether to take the message, but a paint is not used up by fetching
    // it.
    const auto paint = [&](const MessageFilter& wanted, bool) -> std::optional<QueuedMessage> {
        // The table lists windows by process, so those of the process's other threads are skipped
        // below.
        for (std::uint32_t id : windows_.ownedBy(processes_->thread(threadId)->processId)) {
            const DeviceWindow& window = *windows_.find(id);
            if (window.threadId != threadId || !window.visible() || window.procedureReplaced
                || window.update.width <= 0 || window.update.height <= 0)
                continue;
            // Painting validates the window, so the message stays until the thread does.
            QueuedMessage message { id, ui::message::paint, 0, 0, clock_.tickCount(), 0 };
            if (wanted.accepts(message))
                return message;
        }
        return std::nullopt;
    };
    // Timers are also asked for on demand; `take` is passed on so that a fetch that only looks
    // does not use the timer up.
    const auto timer
        = [&](const MessageFilter& wanted, bool take) { return timers_.take(threadId, wanted, take); };
    // The queue decides when to ask the two sources, and so how paint and timer messages rank
    // against queued ones.
    return queues_[threadId].next(filter, remove, paint, timer);
}

void DeviceDaemon::deliverTo(std::uint32_t threadId)
{
    // A thread that is not held is running and will find its messages at its next fetch, so there
    // is nothing to do for it.
    auto held = heldRequests_.find(threadId);
    if (held == heldRequests_.end())
        return;
    // A copy, so the values do not depend on the map entry staying in place while the thread is
    // answered.
    const HeldRequest request = held->second;
    // The filter kept when the thread was parked is applied again. If it accepts nothing, the
    // thread simply stays held.
    if (request.requestId == GetMessage::id) {
        if (auto delivery = nextMessage(threadId, request.filter, true))
            replyToThread(threadId, *delivery);
        return;
    }
    if (request.requestId != SendMessage::id && request.requestId != AwaitSendResult::id
        && request.requestId != UpdateWindow::id)
        return;
    // Messages sent to a waiting sender come first: its partner may be waiting on them.
    auto queue = queues_.find(threadId);
    if (queue != queues_.end() && queue->second.hasSent()) {
        // Say thread A waits for send 1 to B, and B, while handling it, makes send 2 to A. A is
        // answered with send 2 and ownSend 1, runs its procedure, then comes back with
        // AwaitSendResult for send 1 that carries the answer to send 2. Without this both threads
        // would wait for each other forever.
        const QueuedMessage sent = queue->second.takeSent();
        Delivery delivery = deliveryOf(sent, sent.treeQuery ? DeliveryKind::treeQuery : DeliveryKind::sent);
        delivery.ownSend = request.sendId;
        replyToThread(threadId, delivery);
        return;
    }
    const PendingSend* own = sends_.find(request.sendId);
    // A send whose record is gone ends with an invalid window error and result 0. One still
    // unanswered leaves the thread held.
    if (!own || own->answered) {
        Delivery delivery = failedDelivery(own ? own->error : errorInvalidWindowHandle);
        // Error and result are read before collect, which gives up the record that `own` points
        // to.
        delivery.result = own ? own->result : 0;
        delivery.ownSend = request.sendId;
        sends_.collect(request.sendId);
        replyToThread(threadId, delivery);
    }
}

void DeviceDaemon::messagesOfThreadGone(std::uint32_t threadId)
{
    // Ids are gathered first, because destroying windows changes the very lists being walked.
    std::vector<std::uint32_t> owned;
    for (std::uint32_t id : windows_.stack())
        if (windows_.find(id)->threadId == threadId)
            owned.push_back(id);
    // The second pass picks up windows of the thread that are not in the stack; the search in
    // `owned` keeps a window from being listed twice.
    for (const auto& [processId, process] : processes_->processes())
        for (std::uint32_t id : windows_.ownedBy(processId))
            if (windows_.find(id)->threadId == threadId
                && std::find(owned.begin(), owned.end(), id) == owned.end())
                owned.push_back(id);
    for (std::uint32_t id : owned)
        destroyWindow(id);
    // Erased only after the windows are destroyed: notify creates a queue whenever it looks one
    // up, so a notification on the way would bring an earlier erased queue back.
    queues_.erase(threadId);
    // Replies wait until the queries are out of treeQueries_, so that nothing is sent while that
    // container is being changed.
    std::vector<TreeQuery> unanswered;
    std::erase_if(treeQueries_, [&](const TreeQuery& query) {
        if (query.threadId != threadId)
            return false;
        unanswered.push_back(query);
        return true;
    });
    for (const TreeQuery& query : unanswered)
        replyToControl(query.held, WindowTreeReply { "the window's owner ended", {} });
    // Senders still waiting for this thread get the error as their answer. Each is held, so it has
    // to be woken here or it would wait for good.
    for (std::uint32_t sender : sends_.threadEnded(threadId, errorInvalidWindowHandle))
        deliverTo(sender);
}

void DeviceDaemon::handle(Connection& c, const PostMessage& request, const PacketHeader& header)
{
    if (request.window == broadcastWindow) {
        // Walks a copy and looks each id up again, so a change of the stack in between does no
        // harm. A window whose queue is full is passed over, and the caller is told of success all
        // the same.
        const std::vector<std::uint32_t> everyone = windows_.stack();
        for (std::uint32_t id : everyone)
            if (const DeviceWindow* window = windows_.find(id))
                post(*window, request.message, request.wParam, request.lParam);
        send(c, header.messageId, header.sequence, ErrorReply {});
        return;
    }
    const DeviceWindow* window = windows_.find(request.window);
    // post runs while the reply is being built, so a waiting receiver is answered before the
    // poster is.
    send(c, header.messageId, header.sequence,
        ErrorReply { window ? post(*window, request.message, request.wParam, request.lParam)
                            : std::uint32_t { errorInvalidWindowHandle } });
}

void DeviceDaemon::handle(Connection& c, const PostQuitMessage& request, const PacketHeader& header)
{
    // Quit concerns the caller's own queue. The caller is running, not held, so no deliverTo is
    // needed: its next fetch finds the quit.
    queues_[c.threadId].postQuit(request.exitCode);
    send(c, header.messageId, header.sequence, EmptyReply {});
}

void DeviceDaemon::handle(Connection& c, const GetMessage& request, const PacketHeader& header)
{
    // The answer to the sender goes out last: waking it first would make devd wait for the CPU
    // before it could park this thread.
    const MessageFilter filter { request.window, request.first, request.last };
    // With `remove` false the message is only looked at and stays for a later fetch.
    if (auto delivery = nextMessage(c.threadId, filter, request.remove))
        send(c, header.messageId, header.sequence, *delivery);
    else if (!request.wait)
        send(c, header.messageId, header.sequence, Delivery {});
    else {
        // hold creates the entry that the next line adds the filter to. deliverTo reads that
        // filter whenever something arrives for the thread.
        hold(c, header, std::nullopt);
        heldRequests_[c.threadId].filter = filter;
    }
    // One packet thus returns the result of an earlier sent message and asks for the next; 0 means
    // there is no result to return.
    if (request.answerSend != 0)
        answerSend(c.threadId, request.answerSend, request.answerResult);
}

void DeviceDaemon::handle(Connection& c, const SendMessage& request, const PacketHeader& header)
{
    if (request.window == broadcastWindow) {
        // A broadcast send does not wait for any window: each gets a notification, and the sender
        // is answered with success at once.
        for (std::uint32_t id : std::vector<std::uint32_t>(windows_.stack()))
            if (const DeviceWindow* window = windows_.find(id))
                notify(*window, request.message, request.wParam, request.lParam);
        send(c, header.messageId, header.sequence, failedDelivery(errorSuccess));
        return;
    }
    const DeviceWindow* window = windows_.find(request.window);
    const DeviceThread* target = window ? processes_->thread(window->threadId) : nullptr;
    // Nobody would ever answer for a thread that has ended, so the send fails now instead of
    // holding the sender.
    if (!window || !target || target->state == DeviceThread::State::ended) {
        send(c, header.messageId, header.sequence, failedDelivery(errorInvalidWindowHandle));
        return;
    }
    if (window->procedureReplaced) {
        send(c, header.messageId, header.sequence, failedDelivery(errorSuccess));
        return;
    }
    sendAndHold(c, header, *window, request.message, request.wParam, request.lParam);
}

void DeviceDaemon::sendAndHold(Connection& c, const PacketHeader& header, const DeviceWindow& window,
    std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // The pending send records who waits for whom. Its id travels in the queued message, so that
    // the receiver's answer can be matched to it.
    const std::uint32_t sendId = sends_.begin(c.threadId, window.threadId);
    if (!queues_[window.threadId].pushSent(
            { window.id, message, wParam, lParam, clock_.tickCount(), sendId })) {
        // The message was not queued, so the record would never be answered and has to be removed.
        sends_.collect(sendId);
        send(c, header.messageId, header.sequence, failedDelivery(errorNotEnoughQuota));
        return;
    }
    // The sender is parked before anything is delivered, because deliverTo finds it, and the send
    // it waits for, only through heldRequests_.
    hold(c, header, std::nullopt);
    heldRequests_[c.threadId].sendId = sendId;
    const std::uint32_t targetThread = window.threadId;
    deliverTo(targetThread);
    // Messages may have been sent to this thread while it was running, and nothing else would wake
    // it for those. When a thread sends to itself, the first call has already done this.
    if (targetThread != c.threadId)
        deliverTo(c.threadId);
}

void DeviceDaemon::handle(Connection& c, const AwaitSendResult& request, const PacketHeader& header)
{
    const PendingSend* own = sends_.find(request.sendId);
    // A client only learns of its own send ids, so any other id breaks the protocol and costs it
    // the connection rather than an error reply.
    if (!own || own->sender != c.threadId) {
        misbehaved(
            c, std::string(AwaitSendResult::name) + ": not its send " + std::to_string(request.sendId));
        return;
    }
    hold(c, header, std::nullopt);
    heldRequests_[c.threadId].sendId = request.sendId;
    // The answer may have arrived while the thread was handling a nested message and was not held.
    // Asking at once keeps it from waiting for something that has already happened.
    deliverTo(c.threadId);
    if (request.answerSend != 0)
        answerSend(c.threadId, request.answerSend, request.answerResult);
}

void DeviceDaemon::answerSend(std::uint32_t threadId, std::uint32_t sendId, std::uint32_t result)
{
    // The sender may have gone meanwhile; answering a send that no longer waits is harmless.
    const PendingSend* pending = sends_.find(sendId);
    // Only the thread the message was sent to may answer it, whatever id a client names.
    if (!pending || pending->target != threadId)
        return;
    if (const auto sender = sends_.answer(sendId, result))
        deliverTo(*sender);
}

void DeviceDaemon::handle(Connection& c, const ReplyMessage& request, const PacketHeader& header)
{
    // The caller gets its own reply first and carries on; only then is the waiting sender woken.
    send(c, header.messageId, header.sequence, EmptyReply {});
    answerSend(c.threadId, request.sendId, request.result);
}

void DeviceDaemon::handle(Connection& c, const RegisterMessage& request, const PacketHeader& header)
{
    if (request.messageName.empty()) {
        send(c, header.messageId, header.sequence, ValueReply { errorInvalidParameter, 0 });
        return;
    }
    // Names match without regard to ASCII case: after "MyMessage", registering "MYMESSAGE" returns
    // the same number.
    const std::u16string key = upperCased(request.messageName);
    auto found = registeredMessages_.find(key);
    if (found == registeredMessages_.end()) {
        // At most 0x3fff, that is 16383, names are accepted; a name already known is still found
        // when the table is full.
        if (registeredMessages_.size() >= 0x3fff) {
            send(c, header.messageId, header.sequence, ValueReply { errorNotEnoughMemory, 0 });
            return;
        }
        // Numbers follow the order of registration: the first name gets firstRegistered, the
        // second one more. They stay unique only as long as no entry is removed from the map.
        const auto number
            = static_cast<std::uint32_t>(ui::message::firstRegistered + registeredMessages_.size());
        found = registeredMessages_.emplace(key, number).first;
    }
    send(c, header.messageId, header.sequence, ValueReply { errorSuccess, found->second });
}

void DeviceDaemon::handle(Connection& c, const SetTimer& request, const PacketHeader& header)
{
    DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    // Timer messages go to the window's own thread, so only that thread may time it.
    if (window->threadId != c.threadId) {
        send(c, header.messageId, header.sequence, ErrorReply { errorAccessDenied });
        return;
    }
    // A false result means that the timer could not be added, which is reported as a quota error.
    const bool started = timers_.set(window->id, window->threadId, request.timerId, request.milliseconds);
    send(c, header.messageId, header.sequence,
        ErrorReply { started ? errorSuccess : std::uint32_t { errorNotEnoughQuota } });
}

void DeviceDaemon::handle(Connection& c, const KillTimer& request, const PacketHeader& header)
{
    const DeviceWindow* window = windows_.find(request.window);
    // The checks come before kill, so a thread cannot stop the timer of another thread's window.
    // An unknown window, a foreign one and an unknown timer all give the same error.
    const bool killed
        = window && window->threadId == c.threadId && timers_.kill(request.window, request.timerId);
    send(c, header.messageId, header.sequence,
        ErrorReply { killed ? errorSuccess : std::uint32_t { errorTimerNotFound } });
}

void DeviceDaemon::handle(Connection& c, const InvalidateWindow& request, const PacketHeader& header)
{
    DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    // Rectangles are relative to the window, so the whole window starts at 0, 0 wherever it is on
    // the screen.
    WireRect area = request.whole ? WireRect { 0, 0, window->rect.width, window->rect.height } : request.rect;
    if (!acceptableRect(area)) {
        send(c, header.messageId, header.sequence, ErrorReply { errorInvalidParameter });
        return;
    }
    // Kept as one bounding rectangle, clipped to the window.
    const auto clip
        = [&](std::int64_t value, std::int64_t limit) { return std::clamp<std::int64_t>(value, 0, limit); };
    // Sums are made in 64 bits, as x plus width could overflow 32. In a 240 by 320 window, a
    // request at -10, 300 of size 50 by 40 is cut to left 0, top 300, right 40, bottom 320.
    const std::int64_t left = clip(area.x, window->rect.width), top = clip(area.y, window->rect.height);
    const std::int64_t right = clip(std::int64_t { area.x } + area.width, window->rect.width);
    const std::int64_t bottom = clip(std::int64_t { area.y } + area.height, window->rect.height);
    // An area wholly outside the window leaves the update rectangle as it was, and the request
    // still succeeds.
    if (right > left && bottom > top) {
        WireRect& update = window->update;
        const bool empty = update.width <= 0 || update.height <= 0;
        // An empty update rectangle must not take part, or its 0, 0 corner would stretch the area.
        // Joining 100, 0 of size 20 by 10 with 0, 300 of size 40 by 20 gives 0, 0 of size 120 by
        // 320, which also covers parts nobody invalidated.
        const std::int64_t l = empty ? left : std::min<std::int64_t>(left, update.x);
        const std::int64_t t = empty ? top : std::min<std::int64_t>(top, update.y);
        const std::int64_t r = empty ? right : std::max<std::int64_t>(right, update.x + update.width);
        const std::int64_t b = empty ? bottom : std::max<std::int64_t>(bottom, update.y + update.height);
        update = { static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
            static_cast<std::int32_t>(r - l), static_cast<std::int32_t>(b - t) };
        // Once asked for, erasing stays due until TakeUpdate clears it, even if later requests do
        // not ask for it.
        window->erase = window->erase || request.erase;
    }
    const std::uint32_t threadId = window->threadId;
    send(c, header.messageId, header.sequence, ErrorReply {});
    // The owner may be held in GetMessage; the update rectangle now gives it a paint message to
    // return with.
    deliverTo(threadId);
}

void DeviceDaemon::handle(Connection& c, const TakeUpdate& request, const PacketHeader& header)
{
    DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence, PaintReply { errorInvalidWindowHandle, {}, false });
        return;
    }
    // The old values are copied into the reply before the window is cleared. From then on
    // nextMessage makes no paint for this window until it is invalidated again.
    PaintReply reply { errorSuccess, window->update, window->erase };
    window->update = {};
    window->erase = false;
    send(c, header.messageId, header.sequence, reply);
}

void DeviceDaemon::handle(Connection& c, const UpdateWindow& request, const PacketHeader& header)
{
    const DeviceWindow* window = windows_.find(request.window);
    const DeviceThread* owner = window ? processes_->thread(window->threadId) : nullptr;
    if (!window || !owner || owner->state == DeviceThread::State::ended) {
        send(c, header.messageId, header.sequence, failedDelivery(errorInvalidWindowHandle));
        return;
    }
    // Only what a fetch would paint is painted now; anything else is already up to date.
    if (!window->visible() || window->procedureReplaced || window->update.width <= 0
        || window->update.height <= 0) {
        send(c, header.messageId, header.sequence, failedDelivery(errorSuccess));
        return;
    }
    // The paint goes out as a send, so the caller is held until the owner has handled it. The
    // update rectangle stays in place here; it is cleared when the owner takes it.
    sendAndHold(c, header, *window, ui::message::paint, 0, 0);
}

void DeviceDaemon::handle(Connection& c, const RegisterHotKey& request, const PacketHeader& header)
{
    const DeviceWindow* window = windowFor(c, request.window, header);
    if (!window)
        return;
    // The range is checked before anything is added, since keyStroke works with 8-bit keys and a
    // larger one could never match.
    const bool added = request.virtualKey <= 0xff
        && hotKeys_.add(request.window, request.hotKeyId, request.modifiers, request.virtualKey);
    send(c, header.messageId, header.sequence,
        ErrorReply { added ? errorSuccess
                           : std::uint32_t { request.virtualKey > 0xff ? errorInvalidParameter
                                                                       : errorHotKeyAlreadyRegistered } });
}

void DeviceDaemon::handle(Connection& c, const UnregisterHotKey& request, const PacketHeader& header)
{
    // The pair of window and id names the hot key, so the same id may be in use for another
    // window.
    const bool removed = hotKeys_.remove(request.window, request.hotKeyId);
    send(c, header.messageId, header.sequence,
        ErrorReply { removed ? errorSuccess : std::uint32_t { errorInvalidParameter } });
}

void DeviceDaemon::handle(Connection& c, const ReleaseFunctionKey& request, const PacketHeader& header)
{
    hotKeys_.release(request.modifiers, request.virtualKey);
    send(c, header.messageId, header.sequence, ErrorReply {});
}

void DeviceDaemon::handle(Connection& c, const KeyEvent& request, const PacketHeader& header)
{
    // Answered before the key takes effect, so the caller does not wait for the threads the key
    // wakes.
    send(c, header.messageId, header.sequence, EmptyReply {});
    if (!(request.flags & ui::keyEventSilent))
        log_->write(clock_.now(), "key click");
    keyStroke(request.virtualKey, (request.flags & ui::keyEventKeyUp) != 0);
}

void DeviceDaemon::keyStroke(std::uint8_t virtualKey, bool up)
{
    char text[40];
    std::snprintf(text, sizeof text, "key 0x%02X %s", virtualKey, up ? "up" : "down");
    log_->write(clock_.now(), text);
    // The mask is updated before the lookup, so a modifier key's own press already counts as held
    // when hot keys are matched, and its release no longer does.
    if (const std::uint32_t modifier = modifierOf(virtualKey)) {
        heldModifiers_ = up ? heldModifiers_ & ~modifier : heldModifiers_ | modifier;
    }
    // The Windows bit is added for this lookup only; heldModifiers_ does not keep it, so the next
    // ordinary key is not affected.
    const std::uint32_t modifiers
        = heldModifiers_ | (isHardwareButton(virtualKey) ? ui::modifier::windows : 0);
    if (const auto hotKey = hotKeys_.match(modifiers, virtualKey)) {
        // The hot key owns the key: its window hears of it once, nobody else at all.
        const bool onRelease = (hotKey->modifiers & ui::modifier::keyUp) != 0;
        // A hot key with the keyUp modifier fires on release, any other on press; the other half
        // of the stroke is swallowed. The last parameter has the key in its upper half and the
        // modifiers in the lower: key 0x70 with modifiers 0x0008 gives 0x00700008.
        if (up == onRelease)
            if (const DeviceWindow* window = windows_.find(hotKey->window))
                post(*window, ui::message::hotKey, hotKey->id,
                    (std::uint32_t { virtualKey } << 16) | (hotKey->modifiers & 0xffff), true);
        return;
    }
    // Without a foreground window the key is lost. As in Windows key messages, a release has the
    // two top bits set beside a repeat count of 1, and a press carries the count alone.
    if (const DeviceWindow* focus = windows_.find(windows_.foreground()))
        post(*focus, up ? ui::message::keyUp : ui::message::keyDown, virtualKey, up ? 0xC0000001u : 1u, true);
}

} // namespace kv::devd
