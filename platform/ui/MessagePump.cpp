#include "platform/ui/MessagePump.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

namespace kv::ui {

using namespace kv::ipc;
using kv::kernel::DeviceConnection;

namespace detail {
    void setLastError(std::uint32_t error);
} // namespace detail

namespace {

    thread_local int sentDepth = 0;

    Message messageOf(const Delivery& delivery)
    {
        return { delivery.window, delivery.message, delivery.wParam, delivery.lParam, delivery.time };
    }

    // A message another thread sent here, handled now; its answer rides on the next request.
    std::uint32_t handleSent(const Delivery& delivery)
    {
        ++sentDepth;
        const std::uint32_t result = MessagePump::dispatch(messageOf(delivery));
        --sentDepth;
        return result;
    }

    void describeChildren(const Window& window, std::vector<TreeNode>& nodes)
    {
        for (const Window* child : window.children()) {
            const gfx::Rect& rect = child->childRect();
            nodes.push_back({ child->id(), window.id(), child->controlId(), child->className(), child->text(),
                { rect.left, rect.top, rect.width(), rect.height() },
                (child->childStyle() & style::visible) != 0, (child->childStyle() & style::disabled) == 0 });
            describeChildren(*child, nodes);
        }
    }

    // devd asks, for a control client, which child windows hang off one of ours.
    void answerTreeQuery(DeviceConnection& connection, const Delivery& delivery)
    {
        ReportWindowTree report { delivery.sendId, {} };
        if (const Window* window = WindowRegistry::instance().find(delivery.window))
            describeChildren(*window, report.nodes);
        if (report.nodes.size() > maxWireItems)
            report.nodes.resize(maxWireItems);
        connection.call(report);
    }

    std::optional<Delivery> fetch(const GetMessage& request)
    {
        DeviceConnection* connection = DeviceConnection::current();
        if (!connection)
            return std::nullopt;
        GetMessage next = request;
        for (;;) {
            const Delivery delivery = connection->call(next);
            next.answerSend = 0;
            const auto kind = static_cast<DeliveryKind>(delivery.kind);
            if (kind == DeliveryKind::treeQuery) {
                answerTreeQuery(*connection, delivery);
            } else if (kind == DeliveryKind::sent) {
                next.answerResult = handleSent(delivery);
                next.answerSend = delivery.sendId;
            } else {
                return delivery;
            }
        }
    }

    // The answer to this thread's send; while devd holds it for that, it hands over what others
    // send here meanwhile, so two threads sending to each other both finish.
    Delivery awaitAnswer(DeviceConnection& connection, Delivery delivery)
    {
        for (;;) {
            AwaitSendResult await { delivery.ownSend, 0, 0 };
            const auto kind = static_cast<DeliveryKind>(delivery.kind);
            if (kind == DeliveryKind::treeQuery) {
                answerTreeQuery(connection, delivery);
            } else if (kind == DeliveryKind::sent) {
                await.answerResult = handleSent(delivery);
                await.answerSend = delivery.sendId;
            } else {
                break;
            }
            delivery = connection.call(await);
        }
        detail::setLastError(delivery.error);
        return delivery;
    }

} // namespace

bool MessagePump::get(Message& message, WindowId window, std::uint32_t first, std::uint32_t last)
{
    const auto delivery = fetch(GetMessage { window, first, last, true, true, 0, 0 });
    if (!delivery) {
        message = {};
        return false;
    }
    message = messageOf(*delivery);
    return static_cast<DeliveryKind>(delivery->kind) == DeliveryKind::posted;
}

std::optional<Message> MessagePump::peek(
    bool remove, WindowId window, std::uint32_t first, std::uint32_t last)
{
    const auto delivery = fetch(GetMessage { window, first, last, false, remove, 0, 0 });
    if (!delivery || static_cast<DeliveryKind>(delivery->kind) == DeliveryKind::none)
        return std::nullopt;
    return messageOf(*delivery);
}

std::uint32_t MessagePump::dispatch(const Message& message)
{
    Window* target = WindowRegistry::instance().find(message.window);
    if (!target) {
        // Paint of a window nobody here draws: validate it, or it would be asked for again and again.
        if (message.message == message::paint)
            takeUpdate(message.window);
        return 0;
    }
    return target->handleMessage(message.message, message.wParam, message.lParam);
}

bool MessagePump::inSend()
{
    return sentDepth > 0;
}

std::uint32_t MessagePump::send(
    WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // A window of this thread is called directly, as the handheld does.
    if (Window* local = WindowRegistry::instance().find(window); local && local->ownedByThisThread())
        return local->handleMessage(message, wParam, lParam);
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        detail::setLastError(errorNotSupported);
        return 0;
    }
    return awaitAnswer(*connection, connection->call(SendMessage { window, message, wParam, lParam })).result;
}

bool MessagePump::update(WindowId window)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        detail::setLastError(errorNotSupported);
        return false;
    }
    return awaitAnswer(*connection, connection->call(UpdateWindow { window })).error == errorSuccess;
}

} // namespace kv::ui
