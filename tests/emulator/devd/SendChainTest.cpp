// Sends waiting for their answers when the threads on either end go away.

#include "emulator/devd/SendChain.h"

#include <gtest/gtest.h>

using kv::devd::SendChain;

TEST(SendChain, AnEndedTargetAnswersWithAnErrorAndAnEndedSenderIsForgotten)
{
    SendChain sends;
    // The arguments are the sending and the receiving thread; the result identifies this send in
    // later calls.
    const auto toB = sends.begin(1, 2);
    const auto toC = sends.begin(1, 3);
    const auto fromB = sends.begin(2, 3);
    // Thread 3 was the target of toC and fromB, so their senders, 1 and 2, are returned. 1400 is
    // the Win32 ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(sends.threadEnded(3, 1400), (std::vector<std::uint32_t> { 1, 2 }));
    EXPECT_TRUE(sends.find(toC)->answered);
    EXPECT_EQ(sends.find(toC)->error, 1400u);
    EXPECT_FALSE(sends.answer(toC, 5)) << "answered once only";

    // Thread 2 plays both parts: toB, aimed at it, is answered with the error, while its own fromB
    // is removed.
    EXPECT_EQ(sends.threadEnded(2, 1400), std::vector<std::uint32_t> { 1 }) << "the sender waiting on B";
    EXPECT_EQ(sends.find(fromB), nullptr);
    EXPECT_TRUE(sends.find(toB)->answered);

    const auto again = sends.begin(1, 4);
    EXPECT_EQ(sends.answer(again, 9), std::optional<std::uint32_t>(1));
    EXPECT_EQ(sends.find(again)->result, 9u);
    // An answered send stays readable until it is collected.
    sends.collect(again);
    EXPECT_EQ(sends.find(again), nullptr);
}
