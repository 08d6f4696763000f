#include "emulator/devd/DeviceDaemon.h"

#include "emulator/devd/DeviceDaemonReplies.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/ipc/MessageCodec.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace paths = kv::emu::devicePaths;

namespace {

    // epoll keys: the top byte says what kind of descriptor woke us.
    constexpr std::uint64_t keyDeviceListener = 1ull << 56;
    constexpr std::uint64_t keyControlListener = 2ull << 56;
    constexpr std::uint64_t keySignals = 3ull << 56;
    constexpr std::uint64_t keyPidfd = 4ull << 56;
    constexpr std::uint64_t keyConnection = 5ull << 56;
    constexpr std::uint64_t keyMask = 0xffull << 56;

} // namespace

DeviceDaemon::DeviceDaemon(const DaemonOptions& options)
    : options_(options)
    , clock_(options.clockMode)
    , timers_(clock_, [this](std::uint32_t threadId) { deliverTo(threadId); })
{
}

DeviceDaemon::~DeviceDaemon()
{
    processes_.reset();
    if (deviceListener_.valid())
        std::filesystem::remove(paths::deviceSocket(options_.deviceDir));
    if (controlListener_.valid())
        std::filesystem::remove(paths::controlSocket(options_.deviceDir));
}

std::unique_ptr<DeviceDaemon> DeviceDaemon::open(const DaemonOptions& options, std::string& failure)
{
    std::unique_ptr<DeviceDaemon> daemon(new DeviceDaemon(options));
    if (!daemon->setUp(failure))
        return nullptr;
    return daemon;
}

bool DeviceDaemon::setUp(std::string& failure)
{
    const auto& dir = options_.deviceDir;
    std::error_code error;
    if (!std::filesystem::is_directory(paths::root(dir), error)) {
        failure = "not a device folder (no root/): " + dir.string();
        return false;
    }
    std::filesystem::create_directories(paths::deviceSocket(dir).parent_path(), error);
    std::filesystem::create_directories(paths::logFolder(dir), error);
    // A control socket that answers means another devd already serves this folder.
    if (SeqPacketSocket::connect(paths::controlSocket(dir))) {
        failure = "device already running: " + dir.string();
        return false;
    }
    std::filesystem::remove(paths::deviceSocket(dir), error);
    std::filesystem::remove(paths::controlSocket(dir), error);
    auto device = SeqPacketSocket::listen(paths::deviceSocket(dir), 0600);
    auto control = SeqPacketSocket::listen(paths::controlSocket(dir), 0600);
    if (!device || !control) {
        failure = "cannot listen in " + paths::deviceSocket(dir).parent_path().string();
        return false;
    }
    deviceListener_ = std::move(*device);
    controlListener_ = std::move(*control);
    deviceListener_.setNonBlocking();
    controlListener_.setNonBlocking();

    kv::kernel::setDeviceRoots({ paths::root(dir), paths::storageCard(dir) });
    log_ = std::make_unique<EventLog>(paths::logFolder(dir) / "events.log");
    // The screen of the profile; a folder without one gets the default handheld's.
    const auto profile = kv::emu::readDeviceProfile(dir);
    screen_ = profile ? std::make_unique<DeviceScreen>(
                  profile.value().screenWidth, profile.value().screenHeight, profile.value().dpi)
                      : std::make_unique<DeviceScreen>(480, 640, 192);
    processes_
        = std::make_unique<ProcessTable>(LaunchSettings { std::filesystem::absolute(paths::deviceSocket(dir)),
            std::filesystem::absolute(paths::root(dir)), std::filesystem::absolute(paths::storageCard(dir)),
            std::filesystem::absolute(paths::registry(dir)) });

    // Every window surface is a descriptor held here; take what the host allows.
    if (rlimit files {}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    sigset_t mask;
    ::sigemptyset(&mask);
    ::sigaddset(&mask, SIGTERM);
    ::sigaddset(&mask, SIGINT);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    signals_.reset(::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK));
    epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    if (!signals_ || !epoll_) {
        failure = "cannot set up the event loop";
        return false;
    }
    watch(deviceListener_.fd(), keyDeviceListener);
    watch(controlListener_.fd(), keyControlListener);
    watch(signals_.get(), keySignals);
    log_->write(clock_.now(),
        std::string("device started, clock ") + (clock_.mode() == ClockMode::manual ? "manual" : "real"));
    return true;
}

void DeviceDaemon::watch(int fd, std::uint64_t key)
{
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = key;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event);
}

void DeviceDaemon::run()
{
    constexpr int batch = 32;
    epoll_event events[batch];
    while (!stopping_) {
        const int count = ::epoll_wait(epoll_.get(), events, batch, loopTimeoutMs());
        for (int i = 0; i < count && !stopping_; ++i) {
            const std::uint64_t key = events[i].data.u64;
            const std::uint64_t value = key & ~keyMask;
            switch (key & keyMask) {
            case keyDeviceListener:
                acceptOn(deviceListener_, false);
                break;
            case keyControlListener:
                acceptOn(controlListener_, true);
                break;
            case keySignals: {
                signalfd_siginfo info {};
                while (::read(signals_.get(), &info, sizeof(info)) == sizeof(info)) { }
                log_->write(clock_.now(), "termination signal");
                shutdownNow();
                break;
            }
            case keyPidfd:
                if (DeviceProcess* process = processes_->processByPidfd(static_cast<int>(value)))
                    if (processes_->reap(*process))
                        processEnded(*process);
                break;
            case keyConnection:
                if (Connection* found = connection(value))
                    readFrom(*found);
                break;
            }
            closeMarked();
        }
        if (stopping_)
            break;
        clock_.fireDue();
        closeMarked();
        driveTime();
        expireTreeQueries();
        closeMarked();
    }
}

DeviceDaemon::Connection* DeviceDaemon::connection(std::uint64_t id)
{
    auto found = connections_.find(id);
    return found == connections_.end() || found->second.closing ? nullptr : &found->second;
}

void DeviceDaemon::acceptOn(const SeqPacketSocket& listener, bool control)
{
    while (auto accepted = listener.accept()) {
        const auto peer = accepted->peer();
        if (!peer || (control && peer->uid != ::getuid())) {
            log_->write(clock_.now(), "refused control connection from another user");
            continue;
        }
        Connection connection;
        connection.id = nextConnection_++;
        connection.socket = std::move(*accepted);
        connection.control = control;
        connection.peerPid = peer->pid;
        watch(connection.socket.fd(), keyConnection | connection.id);
        connections_.emplace(connection.id, std::move(connection));
    }
}

void DeviceDaemon::readFrom(Connection& connection)
{
    // One packet per wake-up keeps one client from starving the others.
    Received received = connection.socket.receive();
    switch (received.status) {
    case ReceiveStatus::wouldBlock:
        return;
    case ReceiveStatus::closed:
        connection.closing = true;
        return;
    case ReceiveStatus::malformed:
        misbehaved(connection, received.failure);
        return;
    case ReceiveStatus::packet:
        break;
    }
    const PacketHeader& header = received.packet.header;
    const std::uint16_t helloId = connection.control ? ControlHello::id : Hello::id;
    if (!connection.greeted && header.messageId != helloId) {
        misbehaved(connection, "expected hello first, got message id " + std::to_string(header.messageId));
        return;
    }
    if (connection.greeted && header.messageId == helloId) {
        misbehaved(connection, "second hello");
        return;
    }
    // One request at a time per connection: a client asks again only after its reply came.
    if (awaitsReply(connection)) {
        misbehaved(connection, "new request while one is pending");
        return;
    }
    auto handler = [&](const auto& request, const PacketHeader& requestHeader) {
        handle(connection, request, requestHeader);
    };
    const DispatchOutcome outcome = connection.control
        ? Dispatcher<ControlRequests>::dispatch(received.packet, handler)
        : Dispatcher<DeviceRequests>::dispatch(received.packet, handler);
    if (!outcome.handled())
        misbehaved(connection, outcome.failure);
}

bool DeviceDaemon::awaitsReply(const Connection& connection) const
{
    if (!connection.control)
        return connection.threadId != 0 && heldRequests_.count(connection.threadId) != 0;
    const auto mine = [&](const HeldControl& held) { return held.connection == connection.id; };
    return std::any_of(timeRequests_.begin(), timeRequests_.end(), mine)
        || std::any_of(processWaits_.begin(), processWaits_.end(), mine)
        || std::any_of(treeQueries_.begin(), treeQueries_.end(),
            [&](const TreeQuery& query) { return mine(query.held); });
}

void DeviceDaemon::misbehaved(Connection& connection, const std::string& reason)
{
    if (connection.closing)
        return;
    std::string who = connection.control ? "control client" : "client";
    if (connection.threadId)
        who += " thread " + std::to_string(connection.threadId) + " of process "
            + std::to_string(connection.processId);
    else
        who += " pid " + std::to_string(connection.peerPid);
    log_->write(clock_.now(), who + " misbehaved: " + reason);
    connection.closing = true;
}

void DeviceDaemon::closeMarked()
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->second.closing) {
            ++it;
            continue;
        }
        Connection& closed = it->second;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, closed.socket.fd(), nullptr);
        connectionClosed(closed);
        it = connections_.erase(it);
    }
}

void DeviceDaemon::connectionClosed(Connection& connection)
{
    if (connection.control) {
        std::erase_if(
            processWaits_, [&](const HeldControl& held) { return held.connection == connection.id; });
        std::erase_if(
            timeRequests_, [&](const HeldControl& held) { return held.connection == connection.id; });
        std::erase_if(
            treeQueries_, [&](const TreeQuery& query) { return query.held.connection == connection.id; });
        return;
    }
    if (DeviceThread* thread = processes_->thread(connection.threadId);
        thread && thread->state == DeviceThread::State::connected && thread->connection == connection.id)
        threadEnded(*thread);
}

DeviceProcess* DeviceDaemon::startProcess(
    const std::u16string& modulePath, const std::u16string& commandLine, std::uint32_t& error)
{
    const auto started = processes_->start(modulePath, commandLine);
    error = started.error;
    if (!started.process) {
        log_->write(clock_.now(),
            "cannot start " + kv::kernel::toUtf8(modulePath) + ": error " + std::to_string(error));
        return nullptr;
    }
    watch(started.process->pidfd.get(), keyPidfd | static_cast<std::uint32_t>(started.process->pidfd.get()));
    log_->write(clock_.now(),
        describeProcess(*started.process) + " started, command line \"" + kv::kernel::toUtf8(commandLine)
            + "\"");
    return started.process;
}

void DeviceDaemon::shutdownNow()
{
    stopping_ = true;
    processes_->killAll();
    for (const auto& held : timeRequests_)
        replyToControl(held, ControlDone { "device shut down" });
    for (const auto& held : processWaits_) {
        if (held.requestId == WaitProcess::id)
            replyToControl(held, ExitReply { "device shut down", 0 });
        else
            replyToControl(held, ControlDone { "device shut down" });
    }
    timeRequests_.clear();
    processWaits_.clear();
    log_->write(clock_.now(), "device stopped");
}

} // namespace kv::devd
