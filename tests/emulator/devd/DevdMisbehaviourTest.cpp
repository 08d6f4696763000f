// Clients that send nonsense are disconnected with a logged reason, and devd keeps serving.

#include "tests/emulator/devd/RunningDevice.h"

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/SeqPacketSocket.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace std::chrono_literals;
using kv::devd::test::RunningDevice;
using namespace kv::ipc;

namespace {

// Builds the raw bytes of one packet. The descriptor count is only what the header claims; what is
// really attached is decided by the sendRaw() call, so a test can make the two disagree.
std::vector<std::uint8_t> packet(
    std::uint16_t id, std::vector<std::uint8_t> payload, std::uint16_t descriptors = 0)
{
    PacketHeader header;
    header.messageId = id;
    header.sequence = 1;
    header.descriptorCount = descriptors;
    // Taken from the real payload, so the length is right unless a test cuts the finished bytes
    // afterwards.
    header.payloadLength = static_cast<std::uint32_t>(payload.size());
    auto bytes = encodeHeader(header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<std::uint8_t> controlHello()
{
    return packet(ControlHello::id, encodePayload(ControlHello {}));
}

// True when devd closed the connection (after at most one reply).
bool disconnected(const SeqPacketSocket& socket)
{
    // Two receives allow for one reply that was sent before the connection closed. A caller that
    // expects an earlier reply should read it first, or it uses up one of the two.
    for (int i = 0; i < 2; ++i)
        if (socket.receive().status == ReceiveStatus::closed)
            return true;
    return false;
}

} // namespace

TEST(DevdMisbehaviour, BadPacketsDisconnectTheSenderOnly)
{
    // With greet set, a valid hello is exchanged first, so the bad packet gets past the greeting
    // check and fails for the reason under test.
    struct Case {
        const char* name;
        bool greet;
        std::vector<std::uint8_t> bytes;
        bool sendDescriptor;
        const char* logged;
    };
    auto truncatedHello = controlHello();
    // Only the end is cut, so the header stays whole and announces two bytes more than arrive.
    truncatedHello.resize(truncatedHello.size() - 2);
    // Each case passes the checks before the one it aims at. The twenty bytes of garbage are
    // enough to be read as a header, so they fail on the magic, while three bytes fail on size. An
    // attached descriptor with a claim of 0 breaks the header's promise; with a claim of 1 the
    // header is honest, and the status request itself refuses it.
    const Case cases[] = {
        { "garbage", false,
            { 'h', 'e', 'l', 'l', 'o', ' ', 'd', 'e', 'v', 'i', 'c', 'e', ' ', 'h', 'o', 'w', ' ', 'a', 'r',
                'e' },
            false, "bad magic" },
        { "short", false, { 1, 2, 3 }, false, "truncated header" },
        { "truncated", false, truncatedHello, false, "payload length" },
        { "request before hello", false, packet(QueryStatus::id, {}), false, "expected hello first" },
        { "unknown id", true, packet(777, {}), false, "unknown message id 777" },
        { "unannounced descriptor", true, packet(QueryStatus::id, {}), true, "announces 0 descriptors" },
        { "descriptor not expected", true, packet(QueryStatus::id, {}, 1), true,
            "status: expected 0 descriptors" },
        { "bad field", true, packet(SetLocalTime::id, { 1, 2, 3 }), false,
            "set_local_time: payload too short" },
        { "trailing bytes", true, packet(QueryStatus::id, { 0 }), false, "status: trailing bytes" },
        { "second hello", true, controlHello(), false, "second hello" },
    };
    // One device serves all the cases, so devd has to survive each bad client to reach the next.
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto socket = SeqPacketSocket::connect(kv::emu::devicePaths::controlSocket(device.dir()));
        ASSERT_TRUE(socket);
        if (c.greet) {
            ASSERT_TRUE(socket->sendRaw(controlHello()));
            // Takes the reply to the hello off the socket, so that disconnected() sees only what
            // follows the bad packet.
            ASSERT_EQ(socket->receive().status, ReceiveStatus::packet);
        }
        // Standard input merely serves as a descriptor number to pass along; its content plays no
        // part.
        int descriptor[] = { STDIN_FILENO };
        ASSERT_TRUE(socket->sendRaw(
            c.bytes, c.sendDescriptor ? std::span<const int>(descriptor) : std::span<const int>()));
        // Waiting for the close comes before looking at the log, since the socket is what tells
        // the test that devd has dealt with the packet.
        EXPECT_TRUE(disconnected(*socket));
        EXPECT_NE(device.eventLog().find(c.logged), std::string::npos) << device.eventLog();
        // Everyone else is still served.
        EXPECT_TRUE(device.control().status());
    }
}

TEST(DevdMisbehaviour, DeviceSocketRefusesStrangersAndOldVersions)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const auto path = kv::emu::devicePaths::deviceSocket(device.dir());

    auto stranger = SeqPacketSocket::connect(path);
    ASSERT_TRUE(stranger);
    // The hello is well formed and has the current version, so what is left to refuse is the
    // sender: this test process is not one that devd started as a device program.
    ASSERT_TRUE(stranger->sendRaw(packet(Hello::id, encodePayload(Hello { protocolVersion, 0x42, 0 }))));
    EXPECT_TRUE(disconnected(*stranger));
    EXPECT_NE(device.eventLog().find("peer is not a device process"), std::string::npos);

    auto old = SeqPacketSocket::connect(kv::emu::devicePaths::controlSocket(device.dir()));
    ASSERT_TRUE(old);
    // Any version other than the current one will do; one above it is used here, in a message that
    // is otherwise valid.
    ASSERT_TRUE(old->sendRaw(packet(ControlHello::id, encodePayload(ControlHello { protocolVersion + 1 }))));
    // Unlike the senders of broken packets, this client is told why in a reply before the
    // connection closes, so the reply is read and decoded first.
    const Received refusal = old->receive();
    ASSERT_EQ(refusal.status, ReceiveStatus::packet);
    std::string failure;
    const auto reply = decodePayload<ControlDone>(refusal.packet.payload, failure);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->failure.find("refused"), std::string::npos);
    EXPECT_TRUE(disconnected(*old));

    // A device program cannot speak for another process.
    const std::uint32_t impostor = device.run(u"impostor");
    // The program reports through its exit code, and the log must name both the process it claimed
    // to be and the one it really is.
    EXPECT_EQ(device.control().wait(impostor).value(), 0);
    EXPECT_NE(device.eventLog().find("hello: claims process 1 but is process " + std::to_string(impostor)),
        std::string::npos);

    // A well-behaved program still runs.
    const std::uint32_t pid = device.run(u"sleep 10 4");
    // Run last on the same device, so the refusals above must not have harmed the clock or the
    // handling of processes.
    ASSERT_TRUE(device.control().advance(10ms));
    EXPECT_EQ(device.control().wait(pid).value(), 4);
}

TEST(DevdMisbehaviour, ClientAskingAgainBeforeItsReplyIsDisconnected)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // Nothing in this test advances the clock, so the program cannot finish and the request to
    // wait for it stays unanswered.
    const std::uint32_t pid = device.run(u"sleep 4294967295 0");
    auto socket = SeqPacketSocket::connect(kv::emu::devicePaths::controlSocket(device.dir()));
    ASSERT_TRUE(socket);
    ASSERT_TRUE(socket->sendRaw(controlHello()));
    ASSERT_EQ(socket->receive().status, ReceiveStatus::packet);
    ASSERT_TRUE(socket->sendRaw(packet(WaitProcess::id, encodePayload(WaitProcess { pid }))));
    // Sent without waiting for a reply to the wait request. The query is valid in itself, so the
    // pending request is the reason for the disconnect.
    ASSERT_TRUE(socket->sendRaw(packet(QueryStatus::id, {})));
    EXPECT_TRUE(disconnected(*socket));
    EXPECT_NE(device.eventLog().find("new request while one is pending"), std::string::npos);
    // Goes over the device's own control connection, which shows that the process outlived the
    // dropped client and that devd still takes requests.
    EXPECT_TRUE(device.control().kill(pid));
}
