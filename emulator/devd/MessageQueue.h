#pragma once

// One device thread's message queue. Sent messages, posted messages and input wait in their own
// lists; paint and timer messages are never queued but made when fetched. next() is the one place
// that decides the order a thread sees them in: sent, posted, input, paint, timer.

#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace kv::devd {

struct QueuedMessage {
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    std::uint32_t time = 0;
    std::uint32_t sendId = 0; // sent and awaited: the send to answer; 0 for notifications
    bool treeQuery = false; // sendId is then the query
    bool activation = false; // an activation or focus notification
};

// Which posted, input, paint and timer messages a fetch accepts; sent ones always pass.
struct MessageFilter {
    std::uint32_t window = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool accepts(const QueuedMessage& message) const;
};

// Most posted (and input) messages one thread may have waiting; beyond it posting fails, so a
// thread that stops reading cannot grow devd without bound.
inline constexpr std::size_t maxQueuedMessages = 4096;

class MessageQueue {
public:
    // Makes a paint or timer message for the filter, taking it when `remove` is set.
    using Source = std::function<std::optional<QueuedMessage>(const MessageFilter&, bool remove)>;

    bool pushSent(const QueuedMessage& message);
    // Queues an activation or focus notification; `foregroundSeen` is the foreground window as the
    // thread last saw it, kept while such notifications wait unfetched.
    bool pushActivation(const QueuedMessage& message, std::uint32_t foregroundSeen);
    // When the foreground is back at what the thread last saw, its unfetched activation
    // notifications describe changes that no longer matter: they are dropped and true returned.
    bool dropStaleActivation(std::uint32_t foreground);
    bool post(const QueuedMessage& message);
    bool postInput(const QueuedMessage& message);
    void postQuit(std::int32_t exitCode) { quit_ = exitCode; }

    bool hasSent() const { return !sent_.empty(); }
    QueuedMessage takeSent();

    std::optional<kv::ipc::Delivery> next(
        const MessageFilter& filter, bool remove, const Source& paint, const Source& timer);

    // Forgets the posted and input messages of a window that is gone.
    void dropWindow(std::uint32_t window);

private:
    std::deque<QueuedMessage> sent_;
    std::deque<QueuedMessage> posted_;
    std::deque<QueuedMessage> input_;
    std::optional<std::int32_t> quit_;
    std::optional<std::uint32_t> foregroundSeen_; // while activation notifications wait
};

kv::ipc::Delivery deliveryOf(const QueuedMessage& message, kv::ipc::DeliveryKind kind);
// The final answer to a send or a window call: its error and result.
kv::ipc::Delivery resultDelivery(std::uint32_t error, std::uint32_t result = 0);

} // namespace kv::devd
