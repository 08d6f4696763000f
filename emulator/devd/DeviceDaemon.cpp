/*
 * Runs one emulated device around a single epoll loop: setUp prepares the folder, sockets,
 * services and signals, and each turn then accepts connections, reads one packet per ready
 * connection and passes the request to a service. Answers return through deliver, which looks the
 * connection up by id again, so a reply to a client that has left is dropped. Connections are only
 * marked while an event is handled; closeMarked erases them afterwards and reports the end of
 * their threads. Process, thread and window events pass through here on their way to the services,
 * so the daemon's own bookkeeping is done first.
 */
#include "emulator/devd/DeviceDaemon.h"

#include "emulator/control/DeviceControl.h"
#include "platform/ipc/MessageCodec.h"
#include "platform/kernel/DeviceFiles.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <type_traits>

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
    // The lower 56 bits carry a pidfd number or a connection id. Connection 7 gets the key
    // 0x0500000000000007: masking with keyMask gives the kind, masking with its complement gives
    // back 7.
    constexpr std::uint64_t keyMask = 0xffull << 56;

} // namespace

DeviceDaemon::DeviceDaemon(const DaemonOptions& options)
    : options_(options)
    , clock_(options.clockMode)
    , held_(clock_, *this)
{
}

DeviceDaemon::~DeviceDaemon()
{
    // Services go first, while the connections, the log and the context they refer to still exist.
    // Left to member order, connections_ would be destroyed before services_, because it is
    // declared later.
    services_.reset();
    if (deviceListener_.valid())
        std::filesystem::remove(paths::deviceSocket(options_.deviceDir));
    // A listener is valid only after setUp has opened both sockets. A daemon turned away because
    // another one serves the folder therefore leaves the other's socket files alone.
    if (controlListener_.valid())
        std::filesystem::remove(paths::controlSocket(options_.deviceDir));
}

std::unique_ptr<DeviceDaemon> DeviceDaemon::open(const DaemonOptions& options, std::string& failure)
{
    // std::make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<DeviceDaemon> daemon(new DeviceDaemon(options));
    // On failure the half-built daemon is destroyed on return, so the destructor has to cope with
    // missing services and listeners that were never stored.
    if (!daemon->setUp(failure))
        return nullptr;
    return daemon;
}

bool DeviceDaemon::setUp(std::string& failure)
{
    const auto& dir = options_.deviceDir;
    std::error_code error;
    // The error_code overloads used here keep a missing or unreadable folder from throwing; the
    // caller gets a reason in `failure` instead.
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
    // Nobody answered on the control socket, so files found here are leftovers of a devd that is
    // gone. They must go, since binding a socket to an existing path fails.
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
    // acceptOn takes connections until none is left. A blocking listener would stall the whole
    // loop at that point.
    deviceListener_.setNonBlocking();
    controlListener_.setNonBlocking();

    kv::kernel::setDeviceRoots({ paths::root(dir), paths::storageCard(dir) });
    log_ = std::make_unique<EventLog>(paths::logFolder(dir) / "events.log");
    std::optional<kv::emu::DeviceProfile> profile;
    if (auto read = kv::emu::readDeviceProfile(dir))
        profile = std::move(read.value());
    // The context holds references to the clock, the log, the held requests and, twice, this
    // daemon: once as Responder and once as DeviceEvents. The log must therefore exist before the
    // context, and the context before the services.
    context_ = std::make_unique<DeviceContext>(
        DeviceContext { dir, std::move(profile), clock_, *log_, *this, held_, *this });
    services_ = std::make_unique<DeviceServices>(*context_,
        LaunchSettings { std::filesystem::absolute(paths::deviceSocket(dir)),
            std::filesystem::absolute(paths::root(dir)), std::filesystem::absolute(paths::storageCard(dir)),
            std::filesystem::absolute(paths::registry(dir)) },
        options_.settleTimeout);

    // Every window surface is a descriptor held here; take what the host allows.
    if (rlimit files {}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raising the soft limit up to the hard one needs no privilege. If it fails, devd simply
        // goes on with the old limit.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Blocked signals stay pending for the signalfd instead of ending the process by their default
    // action. With SIGPIPE ignored, writing to a client that has gone gives an error rather than
    // killing devd.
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
    // Level-triggered: a descriptor with unread data wakes the next epoll_wait again. readFrom
    // relies on this when it takes one packet and leaves the rest.
    event.events = EPOLLIN;
    event.data.u64 = key;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event);
}

void DeviceDaemon::run()
{
    // Both sockets are already listening, so a program that connects before the first turn waits
    // in the backlog until acceptOn runs.
    if (options_.launchPrograms)
        services_->shell.startBootPrograms();
    // The timeout is worked out anew before each turn, because serving a request may add or remove
    // deadlines.
    while (turn(loopTimeoutMs())) { }
}

bool DeviceDaemon::turn(int timeoutMs)
{
    constexpr int batch = 32;
    epoll_event events[batch];
    // When the wait is interrupted, count is -1: the loop below is skipped, and due deadlines and
    // the services' tick still run.
    const int count = ::epoll_wait(epoll_.get(), events, batch, timeoutMs);
    // A shutdown inside the batch leaves the remaining events unserved.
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
            // Drains every pending signal; the non-blocking descriptor ends the loop once it is
            // empty. Which signal it was does not matter, as both stop the device.
            while (::read(signals_.get(), &info, sizeof(info)) == sizeof(info)) { }
            log_->write(clock_.now(), "termination signal");
            shutdownNow();
            break;
        }
        case keyPidfd: {
            ProcessTable& processes = services_->processes.table();
            if (DeviceProcess* process = processes.processByPidfd(static_cast<int>(value)))
                if (processes.reap(*process))
                    processEnded(*process);
            break;
        }
        case keyConnection:
            // An earlier event of this batch may have closed the connection, in which case the
            // lookup gives null. Ids count up and are not reused, so a stale event cannot reach a
            // newer connection, as it could with descriptor numbers.
            if (Connection* found = connection(value))
                readFrom(*found);
            break;
        }
        closeMarked();
    }
    if (stopping_)
        return false;
    clock_.fireDue();
    // Deadlines and ticks may send replies, and a reply that cannot be sent marks its connection,
    // so closeMarked follows each of them.
    closeMarked();
    services_->tick();
    closeMarked();
    return !stopping_;
}

std::uint32_t DeviceDaemon::adoptProcess(pid_t hostPid, const std::u16string& modulePath)
{
    // The process has to be in the table before its threads connect, because hello looks the peer
    // up by host pid.
    DeviceProcess& process = services_->processes.table().adopt(hostPid, modulePath);
    log_->write(
        clock_.now(), describeProcess(process) + " adopted from host process " + std::to_string(hostPid));
    processStarted(process);
    return process.id;
}

int DeviceDaemon::loopTimeoutMs()
{
    // -1 lets epoll_wait sleep until something arrives; it stays when neither a service nor a
    // deadline asks for less.
    int timeout = services_->loopTimeoutMs().value_or(-1);
    if (const auto deadline = clock_.nextDeadline(); deadline && clock_.mode() == ClockMode::real) {
        const std::uint64_t now = clock_.elapsed();
        // With the deadline at 1500 and now at 1200 the wait is 300; if a service asked for 100,
        // 100 wins. A deadline already passed gives 0. The cap of 60000 keeps the cast within int
        // and costs at most an extra idle turn.
        const int untilDeadline
            = *deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*deadline - now, 60000));
        timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    return timeout;
}

DeviceDaemon::Connection* DeviceDaemon::connection(std::uint64_t id)
{
    auto found = connections_.find(id);
    // A connection marked closing counts as gone: nothing more is read from it or sent to it,
    // although its entry remains until closeMarked.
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
        // Moving the connection into the map afterwards leaves its descriptor number unchanged, so
        // the registration stays valid.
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
        markClosing(connection);
        return;
    case ReceiveStatus::malformed:
        misbehaved(connection, received.failure);
        return;
    case ReceiveStatus::packet:
        break;
    }
    const PacketHeader& header = received.packet.header;
    // Each socket has its own hello, so a client that greets on the wrong socket is turned away by
    // the check below.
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
    if (connection.awaitingReply) {
        misbehaved(connection, "new request while one is pending");
        return;
    }
    auto handler = [&](const auto& request, const PacketHeader& requestHeader) {
        dispatch(connection, request, requestHeader);
    };
    // The two kinds of connection have separate request lists. A device thread cannot reach a
    // control request by sending its id, as its dispatcher does not look in that list.
    const DispatchOutcome outcome = connection.control
        ? Dispatcher<ControlRequests>::dispatch(received.packet, handler)
        : Dispatcher<DeviceRequests>::dispatch(received.packet, handler);
    if (!outcome.handled())
        misbehaved(connection, outcome.failure);
}

template<typename Request>
void DeviceDaemon::dispatch(Connection& connection, const Request& request, const PacketHeader& header)
{
    // The caller carries ids rather than a pointer to the connection, so a service can keep it for
    // a later answer even if the connection closes meanwhile.
    const Caller caller { { connection.id, header.messageId, header.sequence }, connection.processId,
        connection.threadId };
    // Set before the handler runs: a held request may be answered before the handler returns.
    connection.awaitingReply = true;
    if constexpr (std::is_same_v<Request, Hello>)
        hello(connection, caller, request);
    else if constexpr (std::is_same_v<Request, ControlHello>)
        controlHello(connection, caller, request);
    else if constexpr (std::is_same_v<Request, Shutdown>) {
        // This only sets the flag and tells the services. The connection is still open, so the
        // reply on the next line goes out before the loop ends.
        shutdownNow();
        finish(connection, caller, Answer<ControlDone>(ControlDone {}));
    } else
        finish(connection, caller, services_->handle(caller, request));
}

template<typename Reply>
void DeviceDaemon::finish(Connection& connection, const Caller& caller, const Answer<Reply>& answer)
{
    if (answer.refusal()) {
        misbehaved(connection, *answer.refusal());
        return;
    }
    // Without a reply here awaitingReply stays set, and the client may not send another request
    // until deliver has answered this one.
    if (answer.reply()) {
        const int descriptor = answer.descriptor().get();
        Responder::reply(caller.address, *answer.reply(),
            answer.descriptor() ? std::span<const int>(&descriptor, 1) : std::span<const int>());
    }
    // Runs after the reply has been handed to the socket, and not at all for a refused request.
    answer.runFollowUp();
}

void DeviceDaemon::hello(Connection& c, const Caller& caller, const Hello& request)
{
    if (request.version != protocolVersion) {
        misbehaved(c,
            "hello: protocol version " + std::to_string(request.version) + ", this device speaks "
                + std::to_string(protocolVersion));
        return;
    }
    // Who a client is comes from the kernel, not from what it claims.
    ProcessTable& processes = services_->processes.table();
    DeviceProcess* process = processes.processByHostPid(c.peerPid);
    if (!process) {
        misbehaved(c, "hello: peer is not a device process");
        return;
    }
    if (request.processId != process->id) {
        misbehaved(c,
            "hello: claims process " + std::to_string(request.processId) + " but is process "
                + std::to_string(process->id));
        return;
    }
    DeviceThread* thread = nullptr;
    // A client that names no thread becomes the main thread if that has not connected yet,
    // otherwise a new one. Of two such hellos from one process, the first gets the main thread and
    // the second an added thread.
    if (request.threadId == 0) {
        DeviceThread& main = *processes.thread(process->mainThread);
        thread = main.state == DeviceThread::State::starting ? &main : &processes.addThread(*process);
    } else {
        thread = processes.thread(request.threadId);
        // Requiring the starting state keeps two connections from speaking for the same thread.
        if (!thread || thread->processId != process->id || thread->state != DeviceThread::State::starting) {
            misbehaved(c,
                "hello: thread " + std::to_string(request.threadId) + " was not registered by this process");
            return;
        }
    }
    thread->state = DeviceThread::State::connected;
    // connectionClosed compares this id, so only the connection that holds the thread can end it.
    thread->connection = c.id;
    c.greeted = true;
    c.processId = process->id;
    c.threadId = thread->id;
    Responder::reply(caller.address, HelloReply { process->id, thread->id });
}

void DeviceDaemon::controlHello(Connection& c, const Caller& caller, const ControlHello& request)
{
    if (request.version != protocolVersion) {
        // The explanation must go out before misbehaved marks the connection, because deliver
        // skips connections that are closing.
        Responder::reply(caller.address,
            ControlDone { "protocol version " + std::to_string(request.version) + " refused, devd speaks "
                + std::to_string(protocolVersion) });
        misbehaved(c, "control_hello: protocol version " + std::to_string(request.version));
        return;
    }
    c.greeted = true;
    Responder::reply(caller.address, ControlDone {});
}

void DeviceDaemon::deliver(
    const ReplyAddress& to, std::span<const std::uint8_t> payload, std::span<const int> descriptors)
{
    Connection* target = connection(to.connection);
    if (!target)
        return;
    target->awaitingReply = false;
    PacketHeader header;
    // The reply repeats the request's id with replyBit set, and its sequence number, which lets
    // the client match the two.
    header.messageId = static_cast<std::uint16_t>(to.requestId | replyBit);
    header.sequence = to.sequence;
    header.payloadLength = static_cast<std::uint32_t>(payload.size());
    header.descriptorCount = static_cast<std::uint16_t>(descriptors.size());
    // A client that does not read its replies is not waited for.
    if (!target->socket.send(header, payload, descriptors))
        misbehaved(*target, "does not take its replies");
}

void DeviceDaemon::disconnect(std::uint64_t id, const std::string& reason)
{
    Connection* target = connection(id);
    if (!target)
        return;
    // An empty reason means an ordinary end, which is not logged as misbehaviour.
    if (reason.empty())
        markClosing(*target);
    else
        misbehaved(*target, reason);
}

void DeviceDaemon::misbehaved(Connection& connection, const std::string& reason)
{
    // Only the first reason is logged; later failures on a closing connection are consequences of
    // it.
    if (connection.closing)
        return;
    std::string who = connection.control ? "control client" : "client";
    if (connection.threadId)
        who += " thread " + std::to_string(connection.threadId) + " of process "
            + std::to_string(connection.processId);
    else
        who += " pid " + std::to_string(connection.peerPid);
    log_->write(clock_.now(), who + " misbehaved: " + reason);
    markClosing(connection);
}

void DeviceDaemon::markClosing(Connection& connection)
{
    // Nothing is erased here, because callers further up the stack still hold references to the
    // connection.
    connection.closing = true;
    anyClosing_ = true;
}

void DeviceDaemon::closeMarked()
{
    // Runs after every event: a scan of all connections only when one was marked.
    if (!anyClosing_)
        return;
    // Cleared before the scan: connectionClosed may mark further connections, and one the scan has
    // already passed must be picked up by the next call.
    anyClosing_ = false;
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->second.closing) {
            ++it;
            continue;
        }
        Connection& closed = it->second;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, closed.socket.fd(), nullptr);
        // Comes before the erase, since it still reads the connection's ids.
        connectionClosed(closed);
        it = connections_.erase(it);
    }
}

void DeviceDaemon::connectionClosed(Connection& connection)
{
    if (connection.control) {
        services_->controlClientGone(connection.id);
        return;
    }
    // A thread already ended by processEnded is no longer connected, so its end is not reported a
    // second time from here.
    if (DeviceThread* thread = services_->processes.table().thread(connection.threadId);
        thread && thread->state == DeviceThread::State::connected && thread->connection == connection.id)
        threadEnded(*thread);
}

void DeviceDaemon::processStarted(DeviceProcess& process)
{
    if (process.pidfd)
        watch(process.pidfd.get(), keyPidfd | static_cast<std::uint32_t>(process.pidfd.get()));
    services_->processStarted(process);
}

void DeviceDaemon::threadEnded(DeviceThread& thread)
{
    // Set first, so that whatever the following steps set off already sees the thread as ended.
    thread.state = DeviceThread::State::ended;
    held_.drop(thread.id);
    services_->threadEnded(thread);
}

void DeviceDaemon::processEnded(DeviceProcess& process)
{
    log_->write(
        clock_.now(), describeProcess(process) + " exited with code " + std::to_string(process.exitCode));
    for (std::uint32_t threadId : process.threads) {
        DeviceThread& thread = *services_->processes.table().thread(threadId);
        // disconnect merely marks the connection; by the time closeMarked reaches it, the thread
        // is ended.
        if (thread.state == DeviceThread::State::connected)
            disconnect(thread.connection, {});
        threadEnded(thread);
    }
    services_->processEnded(process);
}

void DeviceDaemon::windowDestroyed(const DeviceWindow& window)
{
    services_->windowDestroyed(window);
}

void DeviceDaemon::windowActivated(const DeviceWindow& window)
{
    services_->windowActivated(window);
}

void DeviceDaemon::shutdownNow()
{
    // The loop looks at this flag after the current event. Services are told while connections are
    // still open, so they can still answer held requests.
    stopping_ = true;
    services_->stopping();
    log_->write(clock_.now(), "device stopped");
}

} // namespace kv::devd
