// Payload encoding: exact little-endian bytes, round trips of declared messages, and every
// way a payload can be malformed is refused rather than read past.

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"

#include <gtest/gtest.h>

using namespace kv::ipc;

TEST(WireCodec, FieldsAreWrittenInOrderLittleEndian)
{
    // Three fields of four bytes follow each other without padding, least significant byte first:
    // 0x01020304 becomes 4, 3, 2, 1, and the whole message takes 12 bytes.
    const CreateProcessReply reply { 0x01020304, 0xa0b0c0d0, 7 };
    const std::vector<std::uint8_t> expected { 4, 3, 2, 1, 0xd0, 0xc0, 0xb0, 0xa0, 7, 0, 0, 0 };
    EXPECT_EQ(encodePayload(reply), expected);

    // The leading count gives UTF-16 units and not bytes: 2 for four bytes of text. The euro sign,
    // U+20AC, is written as 0xac, 0x20.
    const std::vector<std::uint8_t> text { 2, 0, 0, 0, 'A', 0, 0xac, 0x20 }; // u"A€"
    EXPECT_EQ(encodePayload(Sleep { 0x10 }), (std::vector<std::uint8_t> { 0x10, 0, 0, 0 }));
    WireWriter writer;
    writer.put(std::u16string(u"A\u20ac"));
    EXPECT_EQ(writer.bytes(), text);
}

TEST(WireCodec, NestedListsAndStringsRoundTrip)
{
    ProcessListReply list;
    list.failure = "";
    list.processes.push_back({ 0x42, u"\\Windows\\cprog.exe", u"-n", 3 });
    // The last character lies outside the basic plane and takes two UTF-16 units, so a count of
    // characters in place of units would lose part of the text.
    list.processes.push_back(
        { 0x46, u"\\Program Files\\Korvalo\\Korvalo.exe", u"startup \u00e9\U0001f600", 1 });
    std::string failure;
    const auto decoded = decodePayload<ProcessListReply>(encodePayload(list), failure);
    ASSERT_TRUE(decoded) << failure;
    ASSERT_EQ(decoded->processes.size(), 2u);
    EXPECT_EQ(decoded->processes[1].commandLine, list.processes[1].commandLine);
    EXPECT_EQ(decoded->processes[0].modulePath, list.processes[0].modulePath);
    EXPECT_EQ(decoded->processes[0].threadCount, 3u);

    // The values are picked to expose narrowing: the largest 32-bit number, a negative time that
    // needs its sign, and 2 to the power of 40, which does not fit in 32 bits.
    const TimeReply time { 0xffffffff, -5, std::int64_t(1) << 40 };
    const auto back = decodePayload<TimeReply>(encodePayload(time), failure);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->localTimeMs, -5);
    EXPECT_EQ(back->systemTimeMs, time.systemTimeMs);
}

// Senders keep one buffer for every message: a short message after a long one must not carry
// the long one's tail.
TEST(WireCodec, AReusedBufferHoldsOnlyTheLatestMessage)
{
    ProcessListReply longer;
    longer.processes.push_back({ 0x42, u"\\Windows\\cprog.exe", u"-n", 3 });
    std::vector<std::uint8_t> buffer;
    encodePayload(longer, buffer);
    EXPECT_EQ(buffer, encodePayload(longer));
    const CreateProcessReply shorter { 1, 2, 3 };
    // The second message is shorter than the first. Appending to the buffer, or overwriting just
    // its front, would leave bytes that the comparison with a fresh encoding finds.
    encodePayload(shorter, buffer);
    EXPECT_EQ(buffer, encodePayload(shorter));
}

TEST(WireCodec, MalformedPayloadsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* failure;
    };
    // Payloads for CreateMutex: u16 string (count + units) then a bool.
    const Case cases[] = {
        { "empty", {}, "payload too short" },
        { "string longer than payload", { 9, 0, 0, 0, 'A', 0 }, "string longer than payload" },
        { "huge count", { 0xff, 0xff, 0xff, 0x7f }, "string longer than payload" },
        { "odd string bytes", { 1, 0, 0, 0, 'A' }, "string longer than payload" },
        { "bad boolean", { 0, 0, 0, 0, 2 }, "bad boolean" },
        { "missing boolean", { 1, 0, 0, 0, 'A', 0 }, "payload too short" },
        { "trailing bytes", { 0, 0, 0, 0, 1, 0 }, "trailing bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_FALSE(decodePayload<CreateMutex>(c.bytes, failure));
        // The reason is compared in full, and the string is new for each case, so a message left
        // by an earlier case cannot satisfy it.
        EXPECT_EQ(failure, c.failure);
    }
    std::string failure;
    // An empty failure string comes first, then a list count of 0xffff with no items behind it.
    // The count is refused as too long, before a missing item could be reported.
    const std::vector<std::uint8_t> tooManyItems { 0, 0, 0, 0, 0xff, 0xff, 0, 0 };
    EXPECT_FALSE(decodePayload<ProcessListReply>(tooManyItems, failure));
    EXPECT_EQ(failure, "list too long");
}
