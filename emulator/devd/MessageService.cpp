/*
 * Routes window messages between device threads: a message goes into the queue of the thread that
 * owns the window, and deliverTo then checks whether that thread is parked on a request the
 * message can answer. Requests without an immediate answer wait in device_.held. A send that is
 * awaited also gets an entry in sends_, whose id travels with the queued message and comes back
 * with the receiver's result. Where a caller is parked and may be answered at once, the order
 * matters: queue or record first, hold the caller next, call deliverTo last, because deliverTo
 * acts on what is already stored.
 */
#include "emulator/devd/MessageService.h"

#include "emulator/devd/ProcessService.h"
#include "emulator/devd/WindowManager.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    // Folds a to z alone, so names that differ in the case of other letters, such as é and É, stay
    // different keys.
    std::u16string upperCased(std::u16string text)
    {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        return text;
    }

} // namespace

// The timer table calls back with a thread id, which takes the same deliverTo path as a queued
// message. The callback keeps `this`, so the service must stay at its address while timers can
// fire.
MessageService::MessageService(DeviceContext& device, ProcessService& processes, WindowManager& windows)
    : device_(device)
    , processes_(processes)
    , windows_(windows)
    , timers_(device.clock, [this](std::uint32_t threadId) { deliverTo(threadId); })
{
}

// The last value of the queued message is its send id; 0 means that sends_ has no entry for it and
// no thread waits for a result.
void MessageService::notify(
    const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (window.procedureReplaced)
        return;
    // A thread that stopped reading misses notifications rather than growing devd.
    if (queues_[window.threadId].pushSent(
            { window.id, message, wParam, lParam, device_.clock.tickCount(), 0 }))
        deliverTo(window.threadId);
}

std::uint32_t MessageService::post(
    const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam, bool input)
{
    // Reported as success although nothing is queued, so the sender can't tell this window from
    // one that took the message.
    if (window.procedureReplaced)
        return errorSuccess;
    // Checked before queues_ is indexed, since indexing would create a new queue for a thread
    // whose queue threadEnded has already erased.
    const DeviceThread* thread = processes_.table().thread(window.threadId);
    if (!thread || thread->state == DeviceThread::State::ended)
        return errorInvalidWindowHandle;
    MessageQueue& queue = queues_[window.threadId];
    const QueuedMessage queued { window.id, message, wParam, lParam, device_.clock.tickCount(), 0 };
    if (!(input ? queue.postInput(queued) : queue.post(queued)))
        return errorNotEnoughQuota;
    deliverTo(window.threadId);
    return errorSuccess;
}

void MessageService::notifyActivation(const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam,
    std::uint32_t lParam, std::uint32_t foregroundSeen)
{
    if (window.procedureReplaced)
        return;
    // The thread is woken only when the queue accepted the notification; foregroundSeen is stored
    // for the comparison in dropStaleActivation.
    if (queues_[window.threadId].pushActivation(
            { window.id, message, wParam, lParam, device_.clock.tickCount(), 0 }, foregroundSeen))
        deliverTo(window.threadId);
}

bool MessageService::dropStaleActivation(std::uint32_t threadId, std::uint32_t foreground)
{
    // Looked up with find so that asking about a thread without a queue creates none; the answer
    // is then false.
    auto queue = queues_.find(threadId);
    return queue != queues_.end() && queue->second.dropStaleActivation(foreground);
}

// With nothing sent to the caller the result goes back at once. Otherwise the result is stored as
// a send from the caller to itself, so the ordinary wait for a send delivers the messages first.
Answer<Delivery> MessageService::answerAfterOwnMessages(
    const Caller& caller, std::uint32_t error, std::uint32_t result)
{
    auto queue = queues_.find(caller.threadId);
    if (queue == queues_.end() || !queue->second.hasSent())
        return resultDelivery(error, result);
    // Answered already; the caller collects the answer once it has handled what was sent to it.
    const std::uint32_t sendId = sends_.begin(caller.threadId, caller.threadId);
    // Answered before the hold, so the result is ready once the queue is empty. With two sent
    // messages waiting and result 7, deliverTo below hands over the first, an AwaitSendResult
    // request fetches the second, and the next one fetches 7.
    sends_.answer(sendId, result, error);
    HeldRequest details;
    details.sendId = sendId;
    const Held holding = device_.held.hold(caller, details);
    deliverTo(caller.threadId);
    return holding;
}

// Takes a finished message, so its maker can set fields such as treeQuery; the thread is woken
// only if the queue took it.
bool MessageService::pushSent(std::uint32_t threadId, const QueuedMessage& message)
{
    if (!queues_[threadId].pushSent(message))
        return false;
    deliverTo(threadId);
    return true;
}

// Paint and timer messages are not stored in the queue. They are made on demand by the two
// callbacks, and the queue's next decides when to consult them.
std::optional<Delivery> MessageService::nextMessage(
    std::uint32_t threadId, const MessageFilter& filter, bool remove)
{
    const WindowTable& windows = windows_.windows();
    // The unnamed flag says whether to take the message; it has no use here because a paint
    // message is derived from window state and there is nothing to remove.
    const auto paint = [&](const MessageFilter& wanted, bool) -> std::optional<QueuedMessage> {
        // The thread must still be in the process table here. The windows come per process, so
        // those of its other threads are skipped below.
        for (std::uint32_t id : windows.ownedBy(processes_.table().thread(threadId)->processId)) {
            const DeviceWindow& window = *windows.find(id);
            // An update area of zero width or height means nothing to paint; the first window that
            // passes and suits the filter wins.
            if (window.threadId != threadId || !window.visible() || window.procedureReplaced
                || window.update.width <= 0 || window.update.height <= 0)
                continue;
            // Painting validates the window, so the message stays until the thread does.
            QueuedMessage message { id, ui::message::paint, 0, 0, device_.clock.tickCount(), 0 };
            if (wanted.accepts(message))
                return message;
        }
        return std::nullopt;
    };
    // A timer has state of its own, so the take flag is passed on, unlike for paint.
    const auto timer
        = [&](const MessageFilter& wanted, bool take) { return timers_.take(threadId, wanted, take); };
    return queues_[threadId].next(filter, remove, paint, timer);
}

// Gives a parked thread at most one delivery per call and does nothing for a thread that isn't
// held, so callers needn't check first.
void MessageService::deliverTo(std::uint32_t threadId)
{
    const HeldRequest* waiting = device_.held.find(threadId);
    if (!waiting)
        return;
    // Copied so that nothing below depends on the entry in device_.held while the reply is made.
    const HeldRequest request = *waiting;
    const std::uint16_t requestId = request.address.requestId;
    // When the filter accepts nothing the thread stays held, and the next deliverTo tries again
    // with the same filter.
    if (requestId == GetMessage::id) {
        if (auto delivery = nextMessage(threadId, request.filter, true))
            device_.held.reply(threadId, *delivery);
        return;
    }
    // Every other wait for an answer (a send, an update, a window call) names the send it awaits.
    if (request.sendId == 0)
        return;
    // Messages sent to a waiting sender come first: its partner may be waiting on them.
    auto queue = queues_.find(threadId);
    if (queue != queues_.end() && queue->second.hasSent()) {
        const QueuedMessage sent = queue->second.takeSent();
        Delivery delivery = deliveryOf(sent, sent.treeQuery ? DeliveryKind::treeQuery : DeliveryKind::sent);
        // Names the send the thread is still waiting for, so that it can come back with
        // AwaitSendResult after handling this message.
        delivery.ownSend = request.sendId;
        device_.held.reply(threadId, delivery);
        return;
    }
    // A send that is known but unanswered leaves the thread held. A send that is no longer known
    // ends the wait with errorInvalidWindowHandle and result 0.
    const PendingSend* own = sends_.find(request.sendId);
    if (!own || own->answered) {
        Delivery delivery
            = resultDelivery(own ? own->error : errorInvalidWindowHandle, own ? own->result : 0);
        // Error and result were copied above because `own` points into sends_, which collect
        // changes.
        delivery.ownSend = request.sendId;
        sends_.collect(request.sendId);
        device_.held.reply(threadId, delivery);
    }
}

void MessageService::windowDestroyed(const DeviceWindow& window)
{
    // Both stores are keyed by window id and would otherwise still yield messages for a window
    // that is gone.
    timers_.killWindow(window.id);
    if (auto queue = queues_.find(window.threadId); queue != queues_.end())
        queue->second.dropWindow(window.id);
}

void MessageService::threadEnded(DeviceThread& thread)
{
    // Threads that waited for an answer from this one get errorInvalidWindowHandle instead;
    // deliverTo still gives each of them its own sent messages before that result.
    queues_.erase(thread.id);
    for (std::uint32_t sender : sends_.threadEnded(thread.id, errorInvalidWindowHandle))
        deliverTo(sender);
}

Answer<ErrorReply> MessageService::handle(const Caller&, const PostMessage& request)
{
    const WindowTable& windows = windows_.windows();
    if (request.window == broadcastWindow) {
        // The ids are copied and each is looked up again, so no iterator or window pointer is kept
        // across the replies that post can trigger. A failed post to one window doesn't stop the
        // others and isn't reported.
        const std::vector<std::uint32_t> everyone = windows.stack();
        for (std::uint32_t id : everyone)
            if (const DeviceWindow* window = windows.find(id))
                post(*window, request.message, request.wParam, request.lParam);
        return ErrorReply {};
    }
    const DeviceWindow* window = windows.find(request.window);
    return ErrorReply { window ? post(*window, request.message, request.wParam, request.lParam)
                               : std::uint32_t { errorInvalidWindowHandle } };
}

Answer<EmptyReply> MessageService::handle(const Caller& caller, const PostQuitMessage& request)
{
    // No deliverTo is needed: the caller is busy with this very request, so it can't be parked,
    // and its next fetch finds the quit.
    queues_[caller.threadId].postQuit(request.exitCode);
    return EmptyReply {};
}

Answer<Delivery> MessageService::handle(const Caller& caller, const GetMessage& request)
{
    const MessageFilter filter { request.window, request.first, request.last };
    // Three outcomes: a message that is ready, an empty delivery when the caller won't wait, or a
    // hold that keeps the filter for deliverTo to search with later.
    auto answer = [&]() -> Answer<Delivery> {
        if (auto delivery = nextMessage(caller.threadId, filter, request.remove))
            return *delivery;
        if (!request.wait)
            return Delivery {};
        HeldRequest details;
        details.filter = filter;
        return device_.held.hold(caller, details);
    }();
    // One request can both answer a received send and fetch the next message; 0 means there is no
    // send to answer. The values are captured by copy because the step runs after this handler has
    // returned.
    if (request.answerSend == 0)
        return answer;
    // The answer to the sender goes out last: waking it first would make devd wait for the CPU
    // before it could park this thread.
    return std::move(answer).andThen(
        [this, threadId = caller.threadId, sendId = request.answerSend, result = request.answerResult] {
            answerSend(threadId, sendId, result);
        });
}

Answer<Delivery> MessageService::handle(const Caller& caller, const SendMessage& request)
{
    const WindowTable& windows = windows_.windows();
    if (request.window == broadcastWindow) {
        // A broadcast goes out through notify, so nobody's result is awaited and the caller is
        // answered at once.
        for (std::uint32_t id : std::vector<std::uint32_t>(windows.stack()))
            if (const DeviceWindow* window = windows.find(id))
                notify(*window, request.message, request.wParam, request.lParam);
        return resultDelivery(errorSuccess);
    }
    const DeviceWindow* window = windows.find(request.window);
    // An ended thread would never answer and the sender would stay held, so it is turned away
    // here.
    const DeviceThread* target = window ? processes_.table().thread(window->threadId) : nullptr;
    if (!window || !target || target->state == DeviceThread::State::ended)
        return resultDelivery(errorInvalidWindowHandle);
    if (window->procedureReplaced)
        return resultDelivery(errorSuccess);
    return sendAndHold(caller, *window, request.message, request.wParam, request.lParam);
}

Answer<Delivery> MessageService::sendAndHold(const Caller& caller, const DeviceWindow& window,
    std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // The id must exist before the message is queued, because it travels inside it and the
    // receiver answers by it.
    const std::uint32_t sendId = sends_.begin(caller.threadId, window.threadId);
    if (!queues_[window.threadId].pushSent(
            { window.id, message, wParam, lParam, device_.clock.tickCount(), sendId })) {
        // Takes back the entry just begun, since no receiver will ever see its id.
        sends_.collect(sendId);
        return resultDelivery(errorNotEnoughQuota);
    }
    HeldRequest details;
    details.sendId = sendId;
    // Held before either deliverTo. When a thread sends to its own window, the first call must
    // find it parked to hand the message straight back to it.
    const Held holding = device_.held.hold(caller, details);
    const std::uint32_t targetThread = window.threadId;
    deliverTo(targetThread);
    // Messages may have been sent to the caller before it was parked. If thread 5 sends to thread
    // 9 while a send from 9 is queued for 5, this call lets 5 handle that one first, so the two
    // don't wait on each other.
    if (targetThread != caller.threadId)
        deliverTo(caller.threadId);
    return holding;
}

Answer<Delivery> MessageService::handle(const Caller& caller, const AwaitSendResult& request)
{
    // Unknown ids and sends begun by another thread are refused alike, so a thread can collect
    // only its own results.
    const PendingSend* own = sends_.find(request.sendId);
    if (!own || own->sender != caller.threadId)
        return Refusal { std::string(AwaitSendResult::name) + ": not its send "
            + std::to_string(request.sendId) };
    HeldRequest details;
    details.sendId = request.sendId;
    // Parks the caller and serves it before its partner is answered below, the same order as in a
    // fetch that carries an answer.
    const Held holding = device_.held.hold(caller, details);
    deliverTo(caller.threadId);
    if (request.answerSend != 0)
        answerSend(caller.threadId, request.answerSend, request.answerResult);
    return holding;
}

void MessageService::answerSend(std::uint32_t threadId, std::uint32_t sendId, std::uint32_t result)
{
    // The sender may have gone meanwhile; answering a send that no longer waits is harmless.
    const PendingSend* pending = sends_.find(sendId);
    // Only the thread the send was addressed to may answer it.
    if (!pending || pending->target != threadId)
        return;
    if (const auto sender = sends_.answer(sendId, result))
        deliverTo(*sender);
}

Answer<EmptyReply> MessageService::handle(const Caller& caller, const ReplyMessage& request)
{
    // The replying thread gets its own reply before the sender is woken; the request is copied
    // into the step because it runs later.
    return Answer<EmptyReply>(EmptyReply {}).andThen([this, threadId = caller.threadId, request] {
        answerSend(threadId, request.sendId, request.result);
    });
}

Answer<ValueReply> MessageService::handle(const Caller&, const RegisterMessage& request)
{
    if (request.messageName.empty())
        return ValueReply { errorInvalidParameter, 0 };
    // A return of 0 is never a message number; it means the name is new and the table is full.
    const std::uint32_t number = registeredMessage(request.messageName);
    return number ? ValueReply { errorSuccess, number } : ValueReply { errorNotEnoughMemory, 0 };
}

std::uint32_t MessageService::registeredMessage(const std::u16string& name)
{
    // The folded name is the key, so "MyNote" and "MYNOTE" share one number.
    const std::u16string key = upperCased(name);
    auto found = registeredMessages_.find(key);
    if (found == registeredMessages_.end()) {
        // The limit of 16383 applies to new names only; known ones are still found when the table
        // is full.
        if (registeredMessages_.size() >= 0x3fff)
            return 0;
        // The size before insertion is the offset, so the third new name gets firstRegistered + 2.
        // Numbers stay unique because entries are never removed.
        const auto number
            = static_cast<std::uint32_t>(ui::message::firstRegistered + registeredMessages_.size());
        found = registeredMessages_.emplace(key, number).first;
    }
    return found->second;
}

Answer<ErrorReply> MessageService::handle(const Caller& caller, const SetTimer& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    // Timer messages go to the window's own thread, so only that thread may time it.
    if (window->threadId != caller.threadId)
        return ErrorReply { errorAccessDenied };
    const bool started = timers_.set(window->id, window->threadId, request.timerId, request.milliseconds);
    return ErrorReply { started ? errorSuccess : std::uint32_t { errorNotEnoughQuota } };
}

Answer<ErrorReply> MessageService::handle(const Caller& caller, const KillTimer& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    // An unknown window, a window of another thread and an unknown timer all give the same error.
    const bool killed
        = window && window->threadId == caller.threadId && timers_.kill(request.window, request.timerId);
    return ErrorReply { killed ? errorSuccess : std::uint32_t { errorTimerNotFound } };
}

Answer<Delivery> MessageService::handle(const Caller& caller, const UpdateWindow& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    const DeviceThread* owner = window ? processes_.table().thread(window->threadId) : nullptr;
    if (!window || !owner || owner->state == DeviceThread::State::ended)
        return resultDelivery(errorInvalidWindowHandle);
    // Only what a fetch would paint is painted now; anything else is already up to date.
    if (!window->visible() || window->procedureReplaced || window->update.width <= 0
        || window->update.height <= 0)
        return resultDelivery(errorSuccess);
    // The owner paints while the caller is held until it has answered; a caller that owns the
    // window gets the paint message back itself.
    return sendAndHold(caller, *window, ui::message::paint, 0, 0);
}

} // namespace kv::devd
