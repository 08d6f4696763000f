// The socket layer: descriptors travel with their packet and arrive close-on-exec, oversized
// or truncated packets are reported as malformed, and a client refuses replies that do not
// answer its request.

#include "platform/ipc/SeqPacketSocket.h"
#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

using namespace kv::ipc;

TEST(SeqPacketSocket, DescriptorsArriveWithTheirPacketCloseOnExec)
{
    auto sockets = SeqPacketSocket::pair();
    ASSERT_TRUE(sockets);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Both pipe ends get an owner at once, so they are closed even when a later assertion leaves
    // the test early.
    UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
    PacketHeader header;
    header.messageId = 5;
    // The header has to announce the same number of descriptors as travel with the packet, or the
    // receiver would refuse it.
    header.descriptorCount = 1;
    const int sent[] = { writeEnd.get() };
    ASSERT_TRUE(sockets->first.send(header, {}, sent));

    Received received = sockets->second.receive();
    ASSERT_EQ(received.status, ReceiveStatus::packet) << received.failure;
    ASSERT_EQ(received.packet.descriptors.size(), 1u);
    // A borrowed number: the received packet still owns the descriptor, so the test must not close
    // it and has to keep the packet alive while using it.
    const int arrived = received.packet.descriptors[0].get();
    // Descriptors that come over a socket do not take over this flag from the sender, so the
    // receiving side has to set it. Without it, a program started later would inherit them.
    EXPECT_TRUE(::fcntl(arrived, F_GETFD) & FD_CLOEXEC);
    // Writing through the received descriptor and reading at the original pipe end proves that it
    // refers to the same pipe and is not just some valid number.
    ASSERT_EQ(::write(arrived, "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(readEnd.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

TEST(SeqPacketSocket, OversizedAndClosedAreTold)
{
    auto sockets = SeqPacketSocket::pair();
    ASSERT_TRUE(sockets);
    // The refusal happens before anything is sent, so the first packet that the other side sees is
    // the one sent below.
    EXPECT_FALSE(sockets->first.sendRaw(std::vector<std::uint8_t>(maxPacketSize + 1)));
    const std::vector<std::uint8_t> huge(maxPacketSize + 100, 0x4b);
    // The system call goes around the size check of sendRaw to put an oversized packet on the
    // socket. A packet socket keeps it as one record, so it is sent whole or not at all.
    ASSERT_EQ(::send(sockets->first.fd(), huge.data(), huge.size(), 0), static_cast<ssize_t>(huge.size()));
    Received received = sockets->second.receive();
    EXPECT_EQ(received.status, ReceiveStatus::malformed);
    EXPECT_NE(received.failure.find("larger than"), std::string::npos);

    sockets->first.close();
    // The first receive has to use up the whole oversized record; a leftover tail would show up
    // here as another packet in place of the closed status.
    EXPECT_EQ(sockets->second.receive().status, ReceiveStatus::closed);
}

TEST(SeqPacketSocket, PathsLongerThanASocketAddressStillWork)
{
    const kv::test::TemporaryFolder folder("ipc-test");
    ASSERT_FALSE(folder.path().empty());
    const std::filesystem::path& top = folder.path();
    const auto deep = top / std::string(120, 'd') / "run";
    std::filesystem::create_directories(deep);
    const auto path = deep / "device.sock";
    // Guards the premise of the test: on Linux the path field of a socket address holds 108 bytes,
    // so this path cannot be passed to the system directly.
    ASSERT_GT(path.string().size(), 108u);

    auto listener = SeqPacketSocket::listen(path, 0600);
    ASSERT_TRUE(listener);
    EXPECT_TRUE(std::filesystem::is_socket(path));
    // The mask keeps the plain permission bits, which have to be exactly the 0600 asked for,
    // whatever the process's file mode mask is.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Connecting before accepting works in a single thread because the listening socket queues the
    // connection.
    auto client = SeqPacketSocket::connect(path);
    ASSERT_TRUE(client);
    auto server = listener->accept();
    ASSERT_TRUE(server);
    ASSERT_TRUE(client->sendRaw(std::vector<std::uint8_t>(headerSize, 0)));
    EXPECT_EQ(server->receive().status, ReceiveStatus::malformed); // arrived, and checked
}

TEST(RequestChannel, RepliesMustAnswerTheRequest)
{
    struct Case {
        const char* name;
        std::uint16_t replyId;
        // Added to the sequence number of the request. With -1 the reply carries the number of the
        // call before, as a late answer would.
        int sequenceShift;
        std::vector<std::uint8_t> payload;
        bool accepted;
    };
    const Case cases[] = {
        { "answer", GetTime::id | replyBit, 0, encodePayload(TimeReply { 5, 6, 7 }), true },
        { "wrong id", Sleep::id | replyBit, 0, encodePayload(TimeReply {}), false },
        { "stale sequence", GetTime::id | replyBit, -1, encodePayload(TimeReply {}), false },
        { "short payload", GetTime::id | replyBit, 0, { 1, 2, 3 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sockets = SeqPacketSocket::pair();
        ASSERT_TRUE(sockets);
        // call() waits for the reply, so the other side needs its own thread. The thread uses the
        // case and the socket pair by reference, and both outlive the join below.
        std::thread server([&] {
            Received request = sockets->second.receive();
            PacketHeader header;
            header.messageId = c.replyId;
            header.sequence = static_cast<std::uint32_t>(
                static_cast<int>(request.packet.header.sequence) + c.sequenceShift);
            header.payloadLength = static_cast<std::uint32_t>(c.payload.size());
            sockets->second.send(header, c.payload);
        });
        // The channel takes over the first socket while the thread works with the second, so the
        // two share no socket object.
        RequestChannel channel(std::move(sockets->first));
        const auto reply = channel.call(GetTime {});
        server.join();
        EXPECT_EQ(reply.has_value(), c.accepted) << channel.failure();
        // A reply that does not fit costs the channel its connection, since later replies could no
        // longer be matched to their requests with confidence.
        EXPECT_EQ(channel.connected(), c.accepted);
        if (reply) {
            EXPECT_EQ(reply->tickCount, 5u);
        }
    }
}
