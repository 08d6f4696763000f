#pragma once

// Messages between device threads: each thread's queue, posting, sending and its answer across
// threads, fetching in the one retrieval order, quit, window timers, registered message names and
// painting another thread's window now. A thread waiting for a message or for the answer to its
// send is held and answered the moment something for it arrives, so a held thread is settled.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/MessageQueue.h"
#include "emulator/devd/SendChain.h"
#include "emulator/devd/TimerTable.h"
#include "platform/ipc/Protocol.h"

#include <map>
#include <string>

namespace kv::devd {

class ProcessService;
class WindowManager;

class MessageService {
public:
    MessageService(DeviceContext& device, ProcessService& processes, WindowManager& windows);

    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::PostMessage& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::PostQuitMessage& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::GetMessage& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::SendMessage& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::AwaitSendResult& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::ReplyMessage& request);
    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::RegisterMessage& request);
    // The number of a registered message name, made on first use; 0 when the table is full.
    std::uint32_t registeredMessage(const std::u16string& name);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetTimer& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::KillTimer& request);
    Answer<kv::ipc::Delivery> handle(const Caller& caller, const kv::ipc::UpdateWindow& request);

    // Queues a message that is sent but awaited by nobody (devd's own notifications).
    void notify(
        const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // Posts a message (input: to the input list); the handheld's error value when it cannot.
    std::uint32_t post(const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam,
        std::uint32_t lParam, bool input = false);
    // Queues an activation or focus notification (see MessageQueue::pushActivation).
    void notifyActivation(const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam,
        std::uint32_t lParam, std::uint32_t foregroundSeen);
    // Drops the thread's unfetched activation notifications when `foreground` is what it last saw.
    bool dropStaleActivation(std::uint32_t threadId, std::uint32_t foreground);
    // The answer to a window call: first the messages queued for the caller's own thread meanwhile
    // (its windows' activation and focus), handled as sent ones, then the result.
    Answer<kv::ipc::Delivery> answerAfterOwnMessages(
        const Caller& caller, std::uint32_t error, std::uint32_t result = 0);
    // Queues a question only devd asks (a window-tree query); false when the queue is full.
    bool pushSent(std::uint32_t threadId, const QueuedMessage& message);
    // Answers a thread's held get-message or send wait when something for it has come.
    void deliverTo(std::uint32_t threadId);

    void windowDestroyed(const DeviceWindow& window);
    void threadEnded(DeviceThread& thread);

private:
    // Sends a message to the window's owner and holds the sender until it is answered.
    Answer<kv::ipc::Delivery> sendAndHold(const Caller& caller, const DeviceWindow& window,
        std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // Records a thread's answer to a message sent to it and wakes the sender.
    void answerSend(std::uint32_t threadId, std::uint32_t sendId, std::uint32_t result);
    std::optional<kv::ipc::Delivery> nextMessage(
        std::uint32_t threadId, const MessageFilter& filter, bool remove);

    DeviceContext& device_;
    ProcessService& processes_;
    WindowManager& windows_;
    std::map<std::uint32_t, MessageQueue> queues_; // by thread id
    SendChain sends_;
    TimerTable timers_;
    std::map<std::u16string, std::uint32_t> registeredMessages_; // by upper-cased name
};

} // namespace kv::devd
