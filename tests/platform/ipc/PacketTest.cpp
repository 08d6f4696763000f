// Packet headers and the dispatcher: what reaches a handler has the right id, descriptor
// count and a payload that decodes exactly; everything else gets a reason.

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kv::ipc;

namespace {

// Appends zero bytes after the encoded header and leaves the header's payloadLength as it is. The
// two may disagree on purpose: a header announcing 4 with 3 bytes behind it is the "payload cut
// short" case.
std::vector<std::uint8_t> framed(const PacketHeader& header, std::size_t payloadBytes)
{
    auto bytes = encodeHeader(header);
    bytes.resize(bytes.size() + payloadBytes);
    return bytes;
}

// Builds a packet as it looks after receiving, with a header that agrees with the payload and the
// descriptors. Dispatcher failures then come from the request's own rules and not from a broken
// header.
Packet packetOf(std::uint16_t id, std::vector<std::uint8_t> payload, int descriptors = 0)
{
    Packet packet;
    packet.header.messageId = id;
    // The length has to be read before the payload is moved away below.
    packet.header.payloadLength = static_cast<std::uint32_t>(payload.size());
    packet.header.descriptorCount = static_cast<std::uint16_t>(descriptors);
    packet.payload = std::move(payload);
    // Duplicates of standard input are real descriptors, and closing them leaves standard input
    // itself open.
    for (int i = 0; i < descriptors; ++i)
        packet.descriptors.emplace_back(::dup(STDIN_FILENO));
    return packet;
}

} // namespace

TEST(Packet, HeaderChecks)
{
    PacketHeader good;
    good.messageId = Sleep::id;
    good.sequence = 9;
    good.payloadLength = 4;
    auto badMagic = framed(good, 4);
    badMagic[0] ^= 1;
    auto reserved = framed(good, 4);
    // A valid header has zero at this offset, so setting a single bit there has to be enough for
    // refusal.
    reserved[14] = 1;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t descriptors;
        const char* failure; // empty: accepted
    };
    const Case cases[] = {
        { "good", framed(good, 4), 0, "" },
        { "short header", std::vector<std::uint8_t>(headerSize - 1), 0, "truncated header" },
        { "bad magic", badMagic, 0, "bad magic" },
        { "reserved bits", reserved, 0, "reserved header bits set" },
        { "payload cut short", framed(good, 3), 0, "payload length 4 but 3 bytes arrived" },
        { "payload too long", framed(good, 5), 0, "payload length 4 but 5 bytes arrived" },
        { "descriptor count", framed(good, 4), 1, "header announces 0 descriptors but 1 arrived" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderCheck check = decodeHeader(c.bytes, c.descriptors);
        EXPECT_EQ(check.header.has_value(), std::string(c.failure).empty());
        // The failure is searched for the expected words, so a case may give just a part of the
        // reason.
        EXPECT_NE(check.failure.find(c.failure), std::string::npos) << check.failure;
    }
    const auto accepted = decodeHeader(framed(good, 4), 0).header;
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->sequence, 9u);
    EXPECT_EQ(accepted->messageId, Sleep::id);
}

TEST(Packet, DispatcherRoutesOnlyWellFormedRequests)
{
    std::vector<std::string> seen;
    // The dispatcher calls this with the decoded request, whose static type selects the branch.
    // The choice has to be made at compile time, because request types without a milliseconds
    // field would not compile in the first branch.
    auto handler = [&](const auto& request, const PacketHeader&) {
        using Request = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<Request, Sleep>)
            seen.push_back("sleep " + std::to_string(request.milliseconds));
        else
            seen.push_back(Request::name);
    };
    struct Case {
        const char* name;
        Packet packet;
        const char* failure;
    };
    // The unknown id 0x7fff is 32767 in the message. A reply id is a request id with replyBit set,
    // and that alone makes it unknown here. The "short" payload has two bytes where Sleep needs
    // four.
    Case cases[] = {
        { "sleep", packetOf(Sleep::id, encodePayload(Sleep { 40000 })), "" },
        { "get time", packetOf(GetTime::id, {}), "" },
        { "unknown", packetOf(0x7fff, {}), "unknown message id 32767" },
        { "reply id as request", packetOf(Sleep::id | replyBit, {}), "unknown message id" },
        { "descriptor", packetOf(GetTime::id, {}, 1), "get_time: expected 0 descriptors, got 1" },
        { "short", packetOf(Sleep::id, { 1, 2 }), "sleep: payload too short" },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DispatchOutcome outcome = Dispatcher<DeviceRequests>::dispatch(c.packet, handler);
        EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
        EXPECT_EQ(outcome.handled(), std::string(c.failure).empty());
    }
    // The list shows which requests reached the handler: the two good ones, in order. A refused
    // packet that was still handed over would add an entry.
    EXPECT_EQ(seen, (std::vector<std::string> { "sleep 40000", "get_time" }));
    EXPECT_STREQ(Dispatcher<ControlRequests>::nameOf(AdvanceClock::id), "advance");
}
