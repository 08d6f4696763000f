/*
 * Turns the device's ready message into callbacks: the message only says that events are waiting,
 * so the window fetches them in one request and passes them on in order.
 */
#include "platform/phone/LineEventWindow.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::phone {

std::uint32_t LineEventWindow::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (message != kv::ipc::lineEventsReadyMessage)
        return ui::Window::handleMessage(message, wParam, lParam);
    kernel::DeviceConnection* connection = kernel::DeviceConnection::current();
    if (!connection || lineApp_ == 0)
        return 0;
    const auto reply = connection->call(kv::ipc::LineTakeEvents { lineApp_ });
    for (const auto& event : reply.events) {
        // Checked before each event, because a callback may shut the application down; the rest of
        // the batch is then dropped.
        if (lineApp_ == 0)
            break;
        callback_(event.device, event.message, event.param1, event.param2, event.param3);
    }
    return 0;
}

} // namespace kv::phone
