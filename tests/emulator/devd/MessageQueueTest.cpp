// The order a thread sees its messages in, filters, and the bound on what may wait.

#include "emulator/devd/MessageQueue.h"

#include <gtest/gtest.h>

using namespace kv::devd;
using kv::ipc::DeliveryKind;

namespace {

constexpr std::uint32_t windowA = 0x10, windowB = 0x12;
// The Win32 numbers of WM_PAINT and WM_TIMER.
constexpr std::uint32_t paintNumber = 0x0F, timerNumber = 0x113;

QueuedMessage message(std::uint32_t window, std::uint32_t number)
{
    // The remaining fields do not matter to these tests and stay zero.
    return { window, number, 0, 0, 0, 0 };
}

// Sources that always have a paint and a timer message for window A.
const MessageQueue::Source paint = [](const MessageFilter& filter, bool) -> std::optional<QueuedMessage> {
    // The message is made anew on each call and the second argument is ignored, so this source
    // never runs dry, not even after a removing fetch.
    const QueuedMessage made = message(windowA, paintNumber);
    return filter.accepts(made) ? std::optional(made) : std::nullopt;
};
const MessageQueue::Source timer = [](const MessageFilter& filter, bool) -> std::optional<QueuedMessage> {
    const QueuedMessage made = message(windowA, timerNumber);
    return filter.accepts(made) ? std::optional(made) : std::nullopt;
};
const MessageQueue::Source none = [](const MessageFilter&, bool) { return std::optional<QueuedMessage> {}; };

} // namespace

TEST(MessageQueue, SentThenPostedThenInputThenQuitThenPaintThenTimer)
{
    MessageQueue queue;
    // The messages go in roughly opposite to the order they must come out in, so arrival order
    // alone cannot make the test pass.
    queue.postQuit(3);
    queue.postInput(message(windowA, 0x201));
    queue.post(message(windowA, 0x400));
    queue.pushSent(message(windowB, 0x401));
    // Input is delivered with the posted kind, after posted messages. Quit has its own kind and
    // the Win32 number 0x12 (WM_QUIT), and comes only once sent, posted and input messages are
    // gone.
    const std::pair<DeliveryKind, std::uint32_t> expected[] = {
        { DeliveryKind::sent, 0x401 },
        { DeliveryKind::posted, 0x400 },
        { DeliveryKind::posted, 0x201 },
        { DeliveryKind::quit, 0x12 },
        { DeliveryKind::posted, paintNumber },
    };
    for (const auto& [kind, number] : expected) {
        // Both sources always have something to give, so the timer stays hidden for as long as
        // paint answers. That is why the loop ends at paint and the timer is fetched below with an
        // empty paint source.
        const auto next = queue.next({}, true, paint, timer);
        ASSERT_TRUE(next);
        EXPECT_EQ(static_cast<DeliveryKind>(next->kind), kind);
        EXPECT_EQ(next->message, number);
    }
    // With nothing left to paint, the timer comes at last.
    EXPECT_EQ(queue.next({}, true, none, timer)->message, timerNumber);
    EXPECT_FALSE(queue.next({}, true, none, none));
}

TEST(MessageQueue, FiltersPassOverOtherMessagesButNeverOverSentOnes)
{
    MessageQueue queue;
    queue.post(message(windowA, 0x400));
    queue.post(message(windowB, 0x401));
    queue.post(message(windowB, 0x500));
    // A filter holds a window and a lowest and highest number. Window 0 matches any window, and
    // the range 0 to 0 matches any number. This fetch passes over 0x400, which belongs to window
    // A, and leaves it in place.
    EXPECT_EQ(queue.next({ windowB, 0, 0 }, true, none, none)->message, 0x401u);
    EXPECT_EQ(queue.next({ 0, 0x500, 0x5FF }, false, none, none)->message, 0x500u) << "peek";
    EXPECT_EQ(queue.next({ 0, 0x500, 0x5FF }, true, none, none)->message, 0x500u)
        << "still there after a peek";
    queue.pushSent(message(windowB, 0x402));
    // The sent message is for window B and has number 0x402, so it fails both parts of the filter
    // and still comes first. The 0x400 passed over at the start is fetched after it.
    EXPECT_EQ(queue.next({ windowA, 0x400, 0x400 }, true, none, none)->message, 0x402u);
    EXPECT_EQ(queue.next({ windowA, 0x400, 0x400 }, true, none, none)->message, 0x400u);
}

TEST(MessageQueue, PostingStopsAtTheBoundAndADestroyedWindowsMessagesGo)
{
    MessageQueue queue;
    for (std::size_t i = 0; i < maxQueuedMessages; ++i)
        ASSERT_TRUE(queue.post(message(windowA, 0x400)));
    // One message beyond maxQueuedMessages is refused, and the queue reports it by returning
    // false.
    EXPECT_FALSE(queue.post(message(windowA, 0x400)));
    EXPECT_TRUE(queue.postInput(message(windowB, 0x100))) << "input has its own bound";
    // Removing window A's messages empties the posted part of the queue, which leaves B's input as
    // the next message and makes room for the post at the end.
    queue.dropWindow(windowA);
    EXPECT_EQ(queue.next({}, true, none, none)->window, windowB);
    EXPECT_FALSE(queue.next({}, true, none, none));
    EXPECT_TRUE(queue.post(message(windowA, 0x400)));
}

TEST(MessageQueue, UnfetchedActivationIsDroppedOnlyWhenTheForegroundIsBackWhereTheThreadLastSawIt)
{
    // The Win32 numbers of WM_ACTIVATE and WM_KILLFOCUS.
    constexpr std::uint32_t activate = 0x6, killFocus = 0x8;
    const struct {
        const char* name;
        std::uint32_t foregroundNow;
        bool fetchFirst;
        bool dropped;
    } cases[] = {
        { "back where it was", windowA, false, true },
        { "moved on elsewhere", 0x99, false, false },
        { "already fetched", windowA, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageQueue queue;
        queue.pushSent(message(windowB, 0x401)); // an ordinary send stays whatever happens
        // The second argument is the foreground window the thread last saw, here window A. The
        // pair is stale if the foreground is window A again when dropStaleActivation runs; with
        // 0x99 in front, the thread still has to hear of the change.
        queue.pushActivation(message(windowA, activate), windowA);
        queue.pushActivation(message(windowA, killFocus), windowA);
        // Once the thread has fetched the messages there is nothing left to drop, so the result is
        // false even though the foreground matches.
        if (c.fetchFirst)
            while (queue.hasSent())
                queue.takeSent();
        EXPECT_EQ(queue.dropStaleActivation(c.foregroundNow), c.dropped);
        std::vector<std::uint32_t> left;
        // Draining the queue shows both what survived and that it kept its order.
        while (queue.hasSent())
            left.push_back(queue.takeSent().message);
        const std::vector<std::uint32_t> expected = c.fetchFirst ? std::vector<std::uint32_t> {}
            : c.dropped                                          ? std::vector<std::uint32_t> { 0x401 }
                        : std::vector<std::uint32_t> { 0x401, activate, killFocus };
        EXPECT_EQ(left, expected);
    }
}

TEST(MessageQueue, ATimerSeenByAPeekStaysAheadOfLaterPosts)
{
    MessageQueue queue;
    int made = 0;
    const MessageQueue::Source oneTimer
        = [&](const MessageFilter& filter, bool) -> std::optional<QueuedMessage> {
        const QueuedMessage timerMessage = message(windowA, timerNumber);
        // This source gives its message a single time, whether the fetch is a peek or not; from
        // then on the queue alone can supply it.
        if (made > 0 || !filter.accepts(timerMessage))
            return std::nullopt;
        ++made;
        return timerMessage;
    };
    EXPECT_EQ(queue.next({}, false, none, oneTimer)->message, timerNumber);
    queue.post(message(windowA, 0x400));
    // The source is already spent, so this message must be the one the queue kept from the peek.
    // It still comes before 0x400, although posted messages otherwise go ahead of timers.
    EXPECT_EQ(queue.next({}, true, none, oneTimer)->message, timerNumber);
    EXPECT_EQ(queue.next({}, true, none, oneTimer)->message, 0x400u);
    EXPECT_FALSE(queue.next({}, true, none, oneTimer));
}
