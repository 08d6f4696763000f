// Drives a real devd, inside this process, with request sequences from several clients at once.
// The first byte chooses up to four clients (control or device) and whether they greet; then
// each record names a client, a message id and a payload, sent as one packet, and devd serves
// whatever is ready before the next. Replies are read and dropped. So every id, size and count a
// client can send meets devd's own checks and handlers, across clients and with held requests.
// devd lists this process as a device process that it did not start, so device clients get past
// their hello as its threads and reach the device-side handlers, while kills, resets and reboots
// never signal it (devd signals only the processes it started).

#include "emulator/control/DeviceControl.h"
#include "emulator/devd/DeviceDaemon.h"
#include "emulator/device/DeviceFolder.h"
#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/SeqPacketSocket.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kv::ipc;

// Turns of devd's loop after each packet: enough for a reply and the follow-ups it starts.
constexpr int turnsPerPacket = 4;

// One device folder for the whole run, removed at exit; each input gets a devd of its own.
class FuzzDevice {
public:
    FuzzDevice()
    {
        std::string pattern = (fs::temp_directory_path() / "kv-devd-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        scratch_ = pattern;
        if (!kv::emu::createDeviceFolder(device(), "qvga"))
            std::abort();
    }
    ~FuzzDevice()
    {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
    FuzzDevice(const FuzzDevice&) = delete;
    FuzzDevice& operator=(const FuzzDevice&) = delete;

    fs::path device() const { return scratch_ / "device"; }

private:
    fs::path scratch_;
};

class InputReader {
public:
    explicit InputReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t byte()
    {
        if (bytes_.empty())
            return 0;
        const std::uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }
    std::vector<std::uint8_t> take(std::size_t count)
    {
        count = std::min(count, bytes_.size());
        std::vector<std::uint8_t> taken(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
        bytes_ = bytes_.subspan(count);
        return taken;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

std::vector<std::uint8_t> packet(
    std::uint16_t id, std::uint32_t sequence, std::span<const std::uint8_t> payload)
{
    PacketHeader header;
    header.messageId = id;
    header.sequence = sequence;
    header.payloadLength = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> bytes = encodeHeader(header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

struct Client {
    SeqPacketSocket socket;
    bool control = false;
    std::uint32_t sequence = 1;
};

void drain(std::vector<Client>& clients)
{
    for (Client& client : clients) {
        while (client.socket.valid()) {
            const Received received = client.socket.receive();
            if (received.status == ReceiveStatus::wouldBlock)
                break;
            if (received.status == ReceiveStatus::closed) {
                client.socket = SeqPacketSocket();
                break;
            }
        }
    }
}

void serve(kv::devd::DeviceDaemon& daemon, std::vector<Client>& clients)
{
    for (int turn = 0; turn < turnsPerPacket; ++turn) {
        daemon.turn(0);
        drain(clients);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzDevice fuzzDevice;
    InputReader input({ data, size });
    const std::uint8_t layout = input.byte();

    kv::devd::DaemonOptions options;
    options.deviceDir = fuzzDevice.device();
    options.clockMode = kv::devd::ClockMode::manual;
    options.settleTimeout = std::chrono::milliseconds(50);
    std::string failure;
    auto daemon = kv::devd::DeviceDaemon::open(options, failure);
    if (!daemon)
        std::abort();

    const std::uint32_t ownProcess = daemon->adoptProcess(::getpid(), u"\\Windows\\fuzzer.exe");

    // Bits 0-1: how many clients past the first; bits 2-5: client i is a control client; bit 6:
    // nobody greets, so that the records' own hellos meet devd's checks.
    std::vector<Client> clients;
    const std::size_t count = 1 + (layout & 0x3);
    for (std::size_t i = 0; i < count; ++i) {
        const bool control = (layout >> (2 + i)) & 1;
        auto socket
            = SeqPacketSocket::connect(control ? kv::emu::devicePaths::controlSocket(options.deviceDir)
                                               : kv::emu::devicePaths::deviceSocket(options.deviceDir));
        if (!socket)
            std::abort();
        socket->setNonBlocking();
        clients.push_back({ std::move(*socket), control });
    }
    serve(*daemon, clients);
    const bool greet = (layout & 0x40) == 0;
    for (Client& client : clients) {
        if (!greet)
            break;
        if (client.control) {
            client.socket.sendRaw(
                packet(ControlHello::id, client.sequence++, encodePayload(ControlHello {})));
        } else {
            Hello hello;
            hello.processId = ownProcess;
            client.socket.sendRaw(packet(Hello::id, client.sequence++, encodePayload(hello)));
        }
        serve(*daemon, clients);
        // A refused hello would leave every later request of this client unheard.
        if (!client.socket.valid()) {
            std::fprintf(
                stderr, "devd refused the fuzzer's %s hello\n", client.control ? "control" : "device");
            std::abort();
        }
    }

    while (!input.empty()) {
        Client& client = clients[input.byte() % clients.size()];
        const std::uint16_t id = static_cast<std::uint16_t>(input.byte() | (input.byte() << 8));
        const std::vector<std::uint8_t> payload = input.take(input.byte());
        if (client.socket.valid())
            client.socket.sendRaw(packet(id, client.sequence++, payload));
        serve(*daemon, clients);
    }
    return 0;
}
