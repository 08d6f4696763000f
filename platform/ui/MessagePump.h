#pragma once

// Where this thread meets its message queue in devd: fetching, sending and waiting for an answer,
// handling the messages other threads send here while this one waits, and handing messages to the
// windows of this process.

#include "platform/ipc/Protocol.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <optional>

namespace kv::ui {

struct Message {
    WindowId window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    std::uint32_t time = 0;
};

class MessagePump {
public:
    // The next posted message for this thread (or the window), after handling every sent one;
    // false on quit (its exit code in wParam) or without a device.
    static bool get(Message& message, WindowId window = 0, std::uint32_t first = 0, std::uint32_t last = 0);
    static std::optional<Message> peek(
        bool remove, WindowId window = 0, std::uint32_t first = 0, std::uint32_t last = 0);
    // Hands a message to its window of this process; 0 when no window here takes it.
    static std::uint32_t dispatch(const Message& message);
    static std::uint32_t send(
        WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // Has the owner paint the window now when it needs it, waiting as a send does.
    static bool update(WindowId window);
    // Finishes a window call whose reply may first hand this thread messages for its own windows
    // (activation, focus), which are handled as sent ones; the call's final result.
    static kv::ipc::Delivery finishCall(const kv::ipc::Delivery& reply);
    // True while this thread handles a message another thread sent (or devd notified).
    static bool inSend();
};

} // namespace kv::ui
