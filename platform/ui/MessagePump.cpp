#include "platform/ui/MessagePump.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/OwnedWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

namespace kv::ui {

using namespace kv::ipc;
using kv::kernel::DeviceConnection;

namespace {

    thread_local int sentDepth = 0;
    thread_local int dispatchDepth = 0;

    Message messageOf(const Delivery& delivery)
    {
        return { delivery.window, delivery.message, delivery.wParam, delivery.lParam, delivery.time };
    }

    // A message another thread sent here, handled now; its answer rides on the next request. devd's
    // own notice that a window is gone (a send without a sender) ends the window object; a destroy
    // message anyone else sends or posts is an ordinary message.
    std::uint32_t handleSent(const Delivery& delivery)
    {
        ++sentDepth;
        std::uint32_t result = 0;
        if (delivery.sendId == 0 && delivery.message == message::destroy) {
            if (auto* window = dynamic_cast<Window*>(WindowRegistry::instance().find(delivery.window)))
                window->windowGone();
            if (dispatchDepth == 0)
                OwnedWindows::releaseEnded();
        } else {
            result = MessagePump::dispatch(messageOf(delivery));
        }
        --sentDepth;
        return result;
    }

    // devd asks, for a control client, which controls hang off one of ours.
    void answerTreeQuery(DeviceConnection& connection, const Delivery& delivery)
    {
        ReportWindowTree report { delivery.sendId, {} };
        if (const WindowBase* window = WindowRegistry::instance().find(delivery.window))
            window->describeChildren(report.nodes);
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
    WindowBase* target = WindowRegistry::instance().find(message.window);
    if (!target) {
        // Paint of a window nobody here draws: validate it, or it would be asked for again and again.
        if (message.message == message::paint)
            takeUpdate(message.window);
        return 0;
    }
    ++dispatchDepth;
    const std::uint32_t result = target->handleMessage(message.message, message.wParam, message.lParam);
    // Windows that free themselves go once no handler of theirs can be running.
    if (--dispatchDepth == 0)
        OwnedWindows::releaseEnded();
    return result;
}

bool MessagePump::inSend()
{
    return sentDepth > 0;
}

std::uint32_t MessagePump::send(
    WindowId window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // A window of this thread is called directly, as the handheld does.
    if (WindowBase* local = WindowRegistry::instance().find(window); local && local->ownedByThisThread())
        return local->handleMessage(message, wParam, lParam);
    // A control is reached only from its own thread; devd never sees its id.
    if (WindowRegistry::isControlId(window)) {
        detail::setLastError(errorInvalidWindowHandle);
        return 0;
    }
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        detail::setLastError(errorNotSupported);
        return 0;
    }
    return awaitAnswer(*connection, connection->call(SendMessage { window, message, wParam, lParam })).result;
}

Delivery MessagePump::finishCall(const Delivery& reply)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        detail::setLastError(errorNotSupported);
        return reply;
    }
    return awaitAnswer(*connection, reply);
}

bool MessagePump::update(WindowId window)
{
    if (WindowRegistry::isControlId(window)) {
        detail::setLastError(errorInvalidWindowHandle);
        return false;
    }
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection) {
        detail::setLastError(errorNotSupported);
        return false;
    }
    return awaitAnswer(*connection, connection->call(UpdateWindow { window })).error == errorSuccess;
}

} // namespace kv::ui
