#pragma once

// devd: one emulated handheld. Single-threaded around an epoll loop, it owns the device state
// (clock, processes, named objects) and serves two sockets: one for device threads, one for
// privileged control clients. Requests that cannot be answered yet are held, never blocked on.

#include "emulator/devd/DeviceClock.h"
#include "emulator/devd/DeviceScreen.h"
#include "emulator/devd/EventLog.h"
#include "emulator/devd/HotKeyTable.h"
#include "emulator/devd/MessageQueue.h"
#include "emulator/devd/MutexTable.h"
#include "emulator/devd/ProcessTable.h"
#include "emulator/devd/SendChain.h"
#include "emulator/devd/SurfaceStore.h"
#include "emulator/devd/TimerTable.h"
#include "emulator/devd/WindowTable.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/SeqPacketSocket.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kv::devd {

struct DaemonOptions {
    std::filesystem::path deviceDir;
    ClockMode clockMode = ClockMode::real;
    // How long (real time) a settle may wait for busy threads before it names one and fails.
    std::chrono::milliseconds settleTimeout { 10000 };
};

class DeviceDaemon {
public:
    // Sets up sockets and the log; nullptr with a reason when the folder cannot be served.
    static std::unique_ptr<DeviceDaemon> open(const DaemonOptions& options, std::string& failure);
    ~DeviceDaemon();
    DeviceDaemon(const DeviceDaemon&) = delete;
    DeviceDaemon& operator=(const DeviceDaemon&) = delete;

    // Serves until shut down by a control client or a termination signal.
    void run();

private:
    struct Connection {
        std::uint64_t id = 0;
        kv::ipc::SeqPacketSocket socket;
        bool control = false;
        bool greeted = false;
        bool closing = false;
        pid_t peerPid = 0;
        std::uint32_t processId = 0;
        std::uint32_t threadId = 0;
    };
    // A device thread's request whose reply waits for time or for an object.
    struct HeldRequest {
        std::uint16_t requestId = 0;
        std::uint32_t sequence = 0;
        std::optional<DeviceClock::TimerId> timer;
        kv::ipc::WaitObjectKind kind {};
        std::uint32_t objectId = 0;
        MessageFilter filter; // get message
        std::uint32_t sendId = 0; // send message, await send result
    };
    // A control request held until a process ends or the device settles.
    struct HeldControl {
        std::uint64_t connection = 0;
        std::uint16_t requestId = 0;
        std::uint32_t sequence = 0;
        std::uint32_t processId = 0;
        std::uint64_t advanceBy = 0; // sync: 0
        std::optional<std::uint64_t> target; // fixed when the request reaches the front
        std::chrono::steady_clock::time_point progress;
    };

    // A control client's question for a window's tree, waiting for the owner thread's answer.
    struct TreeQuery {
        HeldControl held;
        std::uint32_t queryId = 0;
        std::uint32_t window = 0;
        std::uint32_t threadId = 0;
        std::chrono::steady_clock::time_point asked;
    };
    // How long (real time) an owner may take to describe its windows before the question fails.
    static constexpr std::chrono::seconds treeQueryTimeout { 5 };
    void expireTreeQueries();

    DeviceDaemon(const DaemonOptions& options);
    bool setUp(std::string& failure);
    void watch(int fd, std::uint64_t key);

    void acceptOn(const kv::ipc::SeqPacketSocket& listener, bool control);
    void readFrom(Connection& connection);
    void misbehaved(Connection& connection, const std::string& reason);
    bool awaitsReply(const Connection& connection) const;
    void closeMarked();
    void connectionClosed(Connection& connection);

    template<typename Reply>
    void send(Connection& connection, std::uint16_t requestId, std::uint32_t sequence, const Reply& reply,
        std::span<const int> descriptors = {});
    template<typename Reply> void replyToThread(std::uint32_t threadId, const Reply& reply);
    template<typename Reply> void replyToControl(const HeldControl& held, const Reply& reply);
    Connection* connection(std::uint64_t id);

    // Device requests: decode is done; these validate, act and reply (or hold).
    void handle(Connection& c, const kv::ipc::Hello& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetTime& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::Sleep& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::RegisterThread& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::CancelThread& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::CreateProcess& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::TerminateProcess& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetExitCode& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReportExitCode& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::WaitForObject& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::CreateMutex& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReleaseMutex& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::CloseHandle& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::CreateWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::DestroyWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::FindWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetRelatedWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetWindowInfo& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetWindowPos& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ShowWindow& request, const kv::ipc::PacketHeader& header);
    void handle(
        Connection& c, const kv::ipc::SetForegroundWindow& request, const kv::ipc::PacketHeader& header);
    void handle(
        Connection& c, const kv::ipc::GetForegroundWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetParentWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetWindowLong& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetWindowText& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::PostMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::PostQuitMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SendMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::AwaitSendResult& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReplyMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::RegisterMessage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetTimer& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::KillTimer& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::InvalidateWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::TakeUpdate& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::UpdateWindow& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::RegisterHotKey& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::UnregisterHotKey& request, const kv::ipc::PacketHeader& header);
    void handle(
        Connection& c, const kv::ipc::ReleaseFunctionKey& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::KeyEvent& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::GetScreen& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::MapSurface& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReportDamage& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReportWindowTree& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ReadScreen& request, const kv::ipc::PacketHeader& header);

    // Control requests.
    void handle(Connection& c, const kv::ipc::ControlHello& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::QueryStatus& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::Shutdown& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::RunProgram& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ListProcesses& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::KillProcess& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::WaitProcess& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::AdvanceClock& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SyncDevice& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::SetLocalTime& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::ListWindows& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::Tap& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::PressKey& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::TypeText& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::Screenshot& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::Rotate& request, const kv::ipc::PacketHeader& header);
    void handle(Connection& c, const kv::ipc::WindowTree& request, const kv::ipc::PacketHeader& header);

    DeviceProcess* startProcess(
        const std::u16string& modulePath, const std::u16string& commandLine, std::uint32_t& error);
    void hold(Connection& c, const kv::ipc::PacketHeader& header, std::optional<std::uint32_t> timeoutMs,
        kv::ipc::WaitObjectKind kind = {}, std::uint32_t objectId = 0);
    void processEnded(DeviceProcess& process);
    void threadEnded(DeviceThread& thread);
    void wakeWaitersOn(kv::ipc::WaitObjectKind kind, std::uint32_t objectId);
    void deliverGrants(const std::vector<MutexTable::Grant>& grants);

    // Windows and messages (DeviceDaemonWindows.cpp, DeviceDaemonMessages.cpp).
    DeviceWindow* windowFor(Connection& c, std::uint32_t window, const kv::ipc::PacketHeader& header);
    void destroyWindow(std::uint32_t window);
    void windowsOfProcessGone(std::uint32_t processId);
    void messagesOfThreadGone(std::uint32_t threadId);
    void activate(std::uint32_t window, std::uint32_t how = 1 /* active */);
    void foregroundLeaves(std::uint32_t window);
    // Queues a message that is sent but awaited by nobody (devd's own notifications).
    void notify(
        const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    std::uint32_t post(const DeviceWindow& window, std::uint32_t message, std::uint32_t wParam,
        std::uint32_t lParam, bool input = false);
    void keyStroke(std::uint8_t virtualKey, bool up);
    // Sends a message to the window's owner and holds the sender until it is answered.
    void sendAndHold(Connection& c, const kv::ipc::PacketHeader& header, const DeviceWindow& window,
        std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // Records a thread's answer to a message sent to it and wakes the sender.
    void answerSend(std::uint32_t threadId, std::uint32_t sendId, std::uint32_t result);
    // Answers a thread's held get-message or send wait when something for it has come.
    void deliverTo(std::uint32_t threadId);
    std::optional<kv::ipc::Delivery> nextMessage(
        std::uint32_t threadId, const MessageFilter& filter, bool remove);

    // Settling and moving manual time.
    bool parked(std::uint32_t threadId) const;
    bool settled(std::string& busy);
    void driveTime();
    int loopTimeoutMs() const;
    void shutdownNow();

    DaemonOptions options_;
    DeviceClock clock_;
    std::unique_ptr<EventLog> log_;
    std::unique_ptr<ProcessTable> processes_;
    MutexTable mutexes_;
    WindowTable windows_;
    SurfaceStore surfaces_;
    std::unique_ptr<DeviceScreen> screen_;
    std::map<std::uint32_t, MessageQueue> queues_; // by thread id
    SendChain sends_;
    TimerTable timers_;
    HotKeyTable hotKeys_;
    std::map<std::u16string, std::uint32_t> registeredMessages_; // by upper-cased name
    std::uint32_t heldModifiers_ = 0;
    kv::ipc::UniqueFd epoll_;
    kv::ipc::UniqueFd signals_;
    kv::ipc::SeqPacketSocket deviceListener_;
    kv::ipc::SeqPacketSocket controlListener_;
    std::map<std::uint64_t, Connection> connections_;
    std::uint64_t nextConnection_ = 1;
    std::map<std::uint32_t, HeldRequest> heldRequests_; // by thread id
    std::deque<HeldControl> timeRequests_; // advance and sync, one at a time
    std::vector<HeldControl> processWaits_; // wait and kill, until the process ends
    std::vector<TreeQuery> treeQueries_;
    std::uint32_t nextTreeQuery_ = 1;
    bool stopping_ = false;
};

} // namespace kv::devd
