/*
 * Fetches messages through MessagePump and dispatches them until a quit arrives or, in a nested
 * loop, a handler stores a result.
 */
#include "platform/ui/MessageLoop.h"

#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePump.h"

namespace kv::ui {

int MessageLoop::run()
{
    Message message;
    while (MessagePump::get(message))
        MessagePump::dispatch(message);
    return message.message == message::quit ? static_cast<int>(message.wParam) : -1;
}

std::optional<int> MessageLoop::runNested()
{
    // An answer left from an earlier run would end this one before its first message.
    result_.reset();
    Message message;
    while (!result_) {
        if (!MessagePump::get(message)) {
            if (message.message == message::quit)
                postQuitMessage(static_cast<std::int32_t>(message.wParam));
            return std::nullopt;
        }
        MessagePump::dispatch(message);
    }
    return result_;
}

} // namespace kv::ui
