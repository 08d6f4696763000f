#pragma once

// devd: one emulated handheld. Single-threaded around an epoll loop, it serves two sockets: one for
// device threads, one for privileged control clients. The daemon keeps the loop, the connections
// and the held requests; everything else is a service (DeviceServices) that owns its tables and
// handlers. Requests that cannot be answered yet are held, never blocked on.

#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/DeviceServices.h"
#include "emulator/devd/EventLog.h"
#include "emulator/devd/HeldRequests.h"
#include "emulator/devd/Responder.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/SeqPacketSocket.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kv::devd {

struct DaemonOptions {
    std::filesystem::path deviceDir;
    ClockMode clockMode = ClockMode::real;
    // How long (real time) a settle may wait for busy threads before it names one and fails.
    std::chrono::milliseconds settleTimeout { 10000 };
    // Start the programs the registry lists under HKLM\Init at boot (the shell and its company).
    bool launchPrograms = true;
};

class DeviceDaemon final : private Responder, private DeviceEvents {
public:
    // Sets up sockets and the log; nullptr with a reason when the folder cannot be served.
    static std::unique_ptr<DeviceDaemon> open(const DaemonOptions& options, std::string& failure);
    ~DeviceDaemon() override;
    DeviceDaemon(const DeviceDaemon&) = delete;
    DeviceDaemon& operator=(const DeviceDaemon&) = delete;

    // Serves until shut down by a control client or a termination signal.
    void run();
    // One turn of the loop: waits up to `timeoutMs` (0: not at all, -1: until something comes) and
    // serves what is ready. False once devd is stopping. For drivers that run devd in-process.
    bool turn(int timeoutMs);
    // For drivers that run devd in-process: lists the driver's own host process as a device
    // process running `modulePath` (ProcessTable::adopt), so that its connections can greet as
    // that process's threads, while no kill or reset ever signals it. Returns its device id.
    std::uint32_t adoptProcess(pid_t hostPid, const std::u16string& modulePath);

private:
    struct Connection {
        std::uint64_t id = 0;
        kv::ipc::SeqPacketSocket socket;
        bool control = false;
        bool greeted = false;
        bool closing = false;
        // One request at a time: set while a request waits for its reply.
        bool awaitingReply = false;
        pid_t peerPid = 0;
        std::uint32_t processId = 0;
        std::uint32_t threadId = 0;
    };

    explicit DeviceDaemon(const DaemonOptions& options);
    bool setUp(std::string& failure);
    void watch(int fd, std::uint64_t key);

    void acceptOn(const kv::ipc::SeqPacketSocket& listener, bool control);
    void readFrom(Connection& connection);
    template<typename Request>
    void dispatch(Connection& connection, const Request& request, const kv::ipc::PacketHeader& header);
    template<typename Reply>
    void finish(Connection& connection, const Caller& caller, const Answer<Reply>& answer);
    void hello(Connection& connection, const Caller& caller, const kv::ipc::Hello& request);
    void controlHello(Connection& connection, const Caller& caller, const kv::ipc::ControlHello& request);
    void misbehaved(Connection& connection, const std::string& reason);
    void markClosing(Connection& connection);
    void closeMarked();
    void connectionClosed(Connection& connection);
    Connection* connection(std::uint64_t id);
    int loopTimeoutMs();
    void shutdownNow();

    // Responder
    void deliver(const ReplyAddress& to, std::span<const std::uint8_t> payload,
        std::span<const int> descriptors) override;
    void disconnect(std::uint64_t connection, const std::string& reason) override;

    // DeviceEvents: the daemon's own part, then every service's.
    void processStarted(DeviceProcess& process) override;
    void threadEnded(DeviceThread& thread) override;
    void processEnded(DeviceProcess& process) override;
    void windowDestroyed(const DeviceWindow& window) override;
    void windowActivated(const DeviceWindow& window) override;

    DaemonOptions options_;
    DeviceClock clock_;
    std::unique_ptr<EventLog> log_;
    HeldRequests held_;
    std::unique_ptr<DeviceContext> context_;
    std::unique_ptr<DeviceServices> services_;
    kv::ipc::UniqueFd epoll_;
    kv::ipc::UniqueFd signals_;
    kv::ipc::SeqPacketSocket deviceListener_;
    kv::ipc::SeqPacketSocket controlListener_;
    std::map<std::uint64_t, Connection> connections_;
    std::uint64_t nextConnection_ = 1;
    bool stopping_ = false;
    bool anyClosing_ = false;
};

} // namespace kv::devd
