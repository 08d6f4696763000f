/*
 * Holds a thread's waiting messages in three separately bounded lists, beside a pending quit code.
 * next() works down from the sent messages to the timer source and returns the first thing it
 * finds, so a later source is not even asked while an earlier one has something to give.
 * Activation notifications travel among the sent messages but are marked, so they can be withdrawn
 * together.
 */
#include "emulator/devd/MessageQueue.h"

#include <algorithm>

namespace kv::devd {

using kv::ipc::Delivery;
using kv::ipc::DeliveryKind;

// Window 0 accepts every window, and a range of 0 to 0 every message. Otherwise both ends are
// included: 5 to 7 accepts 5, 6 and 7.
bool MessageFilter::accepts(const QueuedMessage& message) const
{
    if (window != 0 && message.window != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

Delivery deliveryOf(const QueuedMessage& message, DeliveryKind kind)
{
    Delivery delivery;
    delivery.kind = static_cast<std::uint8_t>(kind);
    delivery.window = message.window;
    delivery.message = message.message;
    delivery.wParam = message.wParam;
    delivery.lParam = message.lParam;
    delivery.time = message.time;
    delivery.sendId = message.sendId;
    return delivery;
}

bool MessageQueue::pushSent(const QueuedMessage& message)
{
    if (sent_.size() >= maxQueuedMessages)
        return false;
    sent_.push_back(message);
    return true;
}

bool MessageQueue::post(const QueuedMessage& message)
{
    if (posted_.size() >= maxQueuedMessages)
        return false;
    posted_.push_back(message);
    return true;
}

bool MessageQueue::postInput(const QueuedMessage& message)
{
    if (input_.size() >= maxQueuedMessages)
        return false;
    input_.push_back(message);
    return true;
}

bool MessageQueue::pushActivation(const QueuedMessage& message, std::uint32_t foregroundSeen)
{
    QueuedMessage activation = message;
    activation.activation = true;
    if (!pushSent(activation))
        return false;
    // Only the first waiting notification records the foreground. If the thread last saw A and it
    // moves to B and then C, A stays recorded, so a return to A can cancel both changes.
    if (!foregroundSeen_)
        foregroundSeen_ = foregroundSeen;
    return true;
}

bool MessageQueue::dropStaleActivation(std::uint32_t foreground)
{
    // With nothing recorded the optional is empty and differs from every window, 0 included, so
    // nothing is dropped.
    if (foregroundSeen_ != foreground)
        return false;
    std::erase_if(sent_, [](const QueuedMessage& message) { return message.activation; });
    foregroundSeen_.reset();
    return true;
}

// The list must not be empty; callers check first. Once the last activation notification leaves,
// the recorded foreground is cleared so that the next one starts afresh.
QueuedMessage MessageQueue::takeSent()
{
    QueuedMessage message = sent_.front();
    sent_.pop_front();
    if (message.activation
        && std::none_of(sent_.begin(), sent_.end(), [](const QueuedMessage& m) { return m.activation; }))
        foregroundSeen_.reset();
    return message;
}

std::optional<Delivery> MessageQueue::next(
    const MessageFilter& filter, bool remove, const Source& paint, const Source& timer)
{
    // Sent messages ignore both the filter and `remove`: even a peek takes them off the list.
    if (!sent_.empty()) {
        const QueuedMessage message = takeSent();
        return deliveryOf(message, message.treeQuery ? DeliveryKind::treeQuery : DeliveryKind::sent);
    }
    for (auto* list : { &posted_, &input_ }) {
        // Takes the oldest message the filter accepts; those it passes over keep their place for a
        // later fetch.
        auto found
            = std::find_if(list->begin(), list->end(), [&](const auto& m) { return filter.accepts(m); });
        if (found == list->end())
            continue;
        const QueuedMessage message = *found;
        if (remove)
            list->erase(found);
        return deliveryOf(message, DeliveryKind::posted);
    }
    // Quit waits until no posted or input message matches, but is itself not filtered. A peek
    // leaves it pending.
    if (quit_) {
        Delivery delivery;
        delivery.kind = static_cast<std::uint8_t>(DeliveryKind::quit);
        delivery.message = 0x0012;
        delivery.wParam = static_cast<std::uint32_t>(*quit_);
        if (remove)
            quit_.reset();
        return delivery;
    }
    if (auto painting = paint(filter, remove))
        return deliveryOf(*painting, DeliveryKind::posted);
    // A timer message a peek has seen stays as a posted one: newer posts queue up behind it.
    auto timing = timer(filter, true);
    if (!timing)
        return std::nullopt;
    if (!remove)
        post(*timing);
    return deliveryOf(*timing, DeliveryKind::posted);
}

// Sent messages for the window stay queued, and next() still delivers them.
void MessageQueue::dropWindow(std::uint32_t window)
{
    const auto forWindow = [&](const QueuedMessage& message) { return message.window == window; };
    std::erase_if(posted_, forWindow);
    std::erase_if(input_, forWindow);
}

Delivery resultDelivery(std::uint32_t error, std::uint32_t result)
{
    Delivery delivery;
    delivery.kind = static_cast<std::uint8_t>(DeliveryKind::result);
    delivery.error = error;
    delivery.result = result;
    return delivery;
}

} // namespace kv::devd
