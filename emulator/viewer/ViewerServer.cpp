/*
 * Serves the viewer's page over HTTP and exchanges input and screen updates with it over
 * WebSockets. One thread, the one inside run(), handles the libwebsockets callbacks and alone
 * touches the sessions and the pending HTTP bodies. Input is parsed there and posted to the action
 * queue, whose thread drives the device; answers return through a mailbox guarded by a mutex.
 * Whoever has news from another thread cancels the service wait, and onWakeUp then moves the mail
 * to the sessions and asks for writable turns. Data leaves a session only in onWritable, one
 * message per turn.
 */
#include "emulator/viewer/ViewerServer.h"

#include "emulator/viewer/ActionQueue.h"
#include "emulator/viewer/HandheldButtons.h"
#include "emulator/viewer/ScreenFeed.h"
#include "emulator/viewer/ViewerInput.h"
#include "emulator/viewer/WebFiles.h"
#include "platform/kernel/TextConversion.h"

#include <libwebsockets.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace kv::emu::viewer {

namespace {

    using Json = nlohmann::json;

    // Input waiting for the device beyond this is refused as busy rather than queued.
    constexpr std::size_t actionCapacity = 256;
    // A page that wants more than this at once is not ours.
    constexpr int maxSessions = 16;
    // An oversized message is read to its end before the refusal, up to this much; a peer
    // that keeps sending beyond it is cut off at once.
    constexpr std::size_t maxDroppedBytes = 1024 * 1024;

    // The context's user pointer is set to the server in start(), which is how a plain C callback
    // finds its object.
    ViewerServer& serverOf(lws* wsi)
    {
        return *static_cast<ViewerServer*>(lws_context_user(lws_get_context(wsi)));
    }

    // The buffer takes up to 511 characters and the closing zero. A negative result from the copy
    // gives an empty string.
    std::string headerValue(lws* wsi, lws_token_indexes header)
    {
        std::array<char, 512> value {};
        if (lws_hdr_copy(wsi, value.data(), static_cast<int>(value.size()), header) < 0)
            return {};
        return value.data();
    }

    // An error page in plain text; the connection may carry further requests.
    int refuseHttp(lws* wsi, unsigned status, const std::string& reason)
    {
        // libwebsockets writes its own framing into the LWS_PRE bytes ahead of the data, so each
        // buffer handed to lws_write here begins with that much spare room.
        std::array<unsigned char, LWS_PRE + 512> buffer {};
        unsigned char* start = buffer.data() + LWS_PRE;
        unsigned char* position = start;
        unsigned char* end = buffer.data() + buffer.size() - 1;
        const std::string body = reason + "\n";
        if (lws_add_http_common_headers(wsi, status, "text/plain; charset=utf-8", body.size(), &position, end)
            || lws_finalize_write_http_header(wsi, start, &position, end))
            return -1;
        std::vector<unsigned char> payload(LWS_PRE + body.size());
        std::memcpy(payload.data() + LWS_PRE, body.data(), body.size());
        if (lws_write(wsi, payload.data() + LWS_PRE, body.size(), LWS_WRITE_HTTP_FINAL)
            != static_cast<int>(body.size()))
            return -1;
        // A nonzero result means the connection cannot be kept for another request, and -1 tells
        // libwebsockets to close it.
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    }

    // The answer for input that was turned away before it reached the device. Reasons can quote
    // text from the page, and dump() throws on bytes that are not UTF-8; the replace handler
    // substitutes them, so no exception passes through the C callbacks.
    std::string refusal(const std::string& reason)
    {
        return Json { { "type", "refused" }, { "reason", reason } }.dump(
            -1, ' ', false, Json::error_handler_t::replace);
    }

    // The answer for input that the device was asked to carry out and could not. The page can tell
    // it from a refusal by its type.
    std::string failure(const std::string& reason)
    {
        return Json { { "type", "failed" }, { "reason", reason } }.dump(
            -1, ' ', false, Json::error_handler_t::replace);
    }

    // Matches the C callback type and passes the reason on as an int, so the class header needs no
    // libwebsockets header.
    int serve(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length)
    {
        return ViewerServer::callback(wsi, reason, user, in, length);
    }

    // The third value is the storage libwebsockets keeps for each connection: one 64-bit session
    // id, which reaches the callback as its user pointer. The fourth is the receive buffer size,
    // so a longer message arrives in several pieces that onReceive joins.
    const lws_protocols protocols[] = {
        { "korvalo-viewer", &serve, sizeof(std::uint64_t), 4096, 0, nullptr, 0 },
        { nullptr, nullptr, 0, 0, 0, nullptr, 0 }, // the end of the list
    };

} // namespace

void ViewerServer::ContextDeleter::operator()(lws_context* context) const
{
    lws_context_destroy(context);
}

ViewerServer::ViewerServer(ViewerOptions options, AccessToken token, DeviceProfile profile)
    : options_(std::move(options))
    , token_(std::move(token))
    , profile_(std::move(profile))
{
}

// The explicit order matters because the session maps are declared after the context. Left to the
// default order they would be destroyed first, and the close callbacks would then erase from dead
// maps.
ViewerServer::~ViewerServer()
{
    // The threads wake the context, and closing the context calls back into the sessions.
    actions_.reset();
    feed_.reset();
    context_.reset();
}

ControlResult<std::unique_ptr<ViewerServer>> ViewerServer::start(ViewerOptions options)
{
    using Result = ControlResult<std::unique_ptr<ViewerServer>>;
    auto profile = readDeviceProfile(options.deviceDir);
    if (!profile)
        return Result::failure(profile.error());
    auto token = AccessToken::generate();
    if (!token)
        return Result::failure("no randomness for the viewer's token");
    // Two connections to the same device: this one carries input on the action thread, the next
    // belongs to the screen feed. Neither thread has to share a connection with the other.
    auto inputDevice = DeviceControl::connect(options.deviceDir);
    if (!inputDevice)
        return Result::failure(inputDevice.error());
    auto screenDevice = DeviceControl::connect(options.deviceDir);
    if (!screenDevice)
        return Result::failure(screenDevice.error());

    // The server lives on the heap and its address stays the same when the unique_ptr is moved to
    // the caller. Both the context's user pointer and the feed's wake-up lambda keep that raw
    // address.
    std::unique_ptr<ViewerServer> server(
        new ViewerServer(std::move(options), std::move(*token), std::move(profile.value())));
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info {};
    info.port = server->options_.port;
    info.iface = "127.0.0.1"; // never a wildcard address
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6 | LWS_SERVER_OPTION_VALIDATE_UTF8;
    info.user = server.get();
    server->context_.reset(lws_create_context(&info));
    // From here on an early return destroys the half-built server; its destructor copes with a
    // feed and queue that are still null.
    if (!server->context_)
        return Result::failure("cannot listen on 127.0.0.1 port " + std::to_string(server->options_.port));
    // With a requested port of 0 the system chooses, so the real number has to be read back. The
    // url, the origin check and the content policy are all built from it.
    const int port = lws_get_vhost_listen_port(lws_get_vhost_by_name(server->context_.get(), "default"));
    if (port <= 0)
        return Result::failure("the viewer's port is unknown");
    server->port_ = static_cast<std::uint16_t>(port);

    // The input connection is in place before the action queue exists, because carryOut uses it
    // without a null check.
    server->inputDevice_ = std::move(inputDevice.value());
    ViewerServer* self = server.get();
    server->feed_ = std::make_unique<ScreenFeed>(
        std::move(screenDevice.value()), [self] { lws_cancel_service(self->context_.get()); });
    // start() succeeds only once there is a picture, so a device that never shows one is reported
    // here and not from run().
    if (!server->feed_->waitForFirstPicture())
        return Result::failure(server->feed_->failure());
    server->actions_ = std::make_unique<ActionQueue>(actionCapacity);
    return server;
}

std::string ViewerServer::url() const
{
    return origin() + "/" + token_.text() + "/";
}

std::string ViewerServer::origin() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Each service call sleeps until there is network traffic or a wake-up. The stop flag and the
// feed's failure are looked at between calls only, so a change to either is noticed when the
// current call returns. If stop() came before run(), the loop is not entered and the result is
// success.
ControlStatus ViewerServer::run()
{
    while (!stopRequested_) {
        if (lws_service(context_.get(), 0) < 0)
            return ControlStatus::failure("the viewer's server failed");
        if (std::string reason = feed_->failure(); !reason.empty())
            return ControlStatus::failure(reason);
    }
    return Done {};
}

void ViewerServer::stop()
{
    // The flag is set before the wake-up. The other way round, the loop could wake, find the flag
    // still false and go back to sleep.
    stopRequested_ = true;
    lws_cancel_service(context_.get());
}

// Runs on the thread that services the context. The user pointer is read as a session id only for
// the WebSocket events, and LWS_CALLBACK_ESTABLISHED is the one that fills it in, before the
// others use it. Events not listed go to the library's default handler.
int ViewerServer::callback(lws* wsi, int reason, void* user, void* in, std::size_t length)
{
    auto* sessionId = static_cast<std::uint64_t*>(user);
    switch (static_cast<lws_callback_reasons>(reason)) {
    case LWS_CALLBACK_HTTP:
        return serverOf(wsi).onHttp(wsi, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_WRITEABLE:
        return serverOf(wsi).onHttpWritable(wsi);
    case LWS_CALLBACK_CLOSED_HTTP:
        // Drops a body whose connection closed before its writable turn. A later connection could
        // get the same address and would otherwise find the old body.
        serverOf(wsi).httpBodies_.erase(wsi);
        return 0;
    case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
        return serverOf(wsi).onConfirmUpgrade(wsi);
    case LWS_CALLBACK_ESTABLISHED:
        return serverOf(wsi).onEstablished(wsi, *sessionId);
    case LWS_CALLBACK_RECEIVE:
        return serverOf(wsi).onReceive(wsi, *sessionId, static_cast<const char*>(in), length);
    case LWS_CALLBACK_SERVER_WRITEABLE:
        return serverOf(wsi).onWritable(*sessionId);
    case LWS_CALLBACK_CLOSED:
        serverOf(wsi).sessions_.erase(*sessionId);
        return 0;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        serverOf(wsi).onWakeUp();
        return 0;
    default:
        return lws_callback_http_dummy(wsi, static_cast<lws_callback_reasons>(reason), user, in, length);
    }
}

// Splits "/TOKEN/ws" into the token and "ws". "/TOKEN" without the second slash is refused, while
// "/TOKEN/" matches and leaves an empty rest. The rest is a view into the path, so it is valid
// only as long as the caller's string, and it is left unset on failure.
bool ViewerServer::tokenPrefixed(std::string_view path, std::string_view& rest) const
{
    if (!path.starts_with('/'))
        return false;
    path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos || !token_.matches(path.substr(0, slash)))
        return false;
    rest = path.substr(slash + 1);
    return true;
}

// Sends the headers now and leaves the body to onHttpWritable, since libwebsockets expects one
// write per writable turn. The token is checked before the file lookup, so without it a request
// cannot learn which names exist.
int ViewerServer::onHttp(lws* wsi, std::string_view path)
{
    std::string_view name;
    if (!tokenPrefixed(path, name))
        return refuseHttp(wsi, HTTP_STATUS_FORBIDDEN, "forbidden: wrong or missing token in the address");
    const WebFile* file = findWebFile(name);
    if (!file)
        return refuseHttp(wsi, HTTP_STATUS_NOT_FOUND, "not found");

    std::array<unsigned char, LWS_PRE + 1024> buffer {};
    unsigned char* start = buffer.data() + LWS_PRE;
    unsigned char* position = start;
    unsigned char* end = buffer.data() + buffer.size() - 1;
    // Nothing but this server, and the token stays out of any referrer.
    const std::string policy = "default-src 'self'; connect-src 'self' ws://127.0.0.1:"
        + std::to_string(port_) + "; img-src 'self' blob: data:; frame-ancestors 'none'";
    const std::pair<const char*, std::string> extraHeaders[] = {
        { "content-security-policy:", policy },
        { "referrer-policy:", "no-referrer" },
        { "x-content-type-options:", "nosniff" },
        { "cache-control:", "no-store" },
    };
    const std::string contentType(file->contentType);
    if (lws_add_http_common_headers(
            wsi, HTTP_STATUS_OK, contentType.c_str(), file->body.size(), &position, end))
        return -1;
    for (const auto& [header, value] : extraHeaders)
        if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(header),
                reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()),
                &position, end))
            return -1;
    if (lws_finalize_write_http_header(wsi, start, &position, end))
        return -1;
    // Keyed by connection, and assign() replaces anything left from an earlier request on it. The
    // body is copied in behind LWS_PRE spare bytes, which onHttpWritable subtracts again to get
    // the length.
    std::vector<std::uint8_t>& body = httpBodies_[wsi];
    body.assign(LWS_PRE, 0);
    body.insert(body.end(), file->body.begin(), file->body.end());
    lws_callback_on_writable(wsi);
    return 0;
}

int ViewerServer::onHttpWritable(lws* wsi)
{
    const auto found = httpBodies_.find(wsi);
    if (found == httpBodies_.end())
        return 0;
    // The body is moved out and its entry erased before writing, so the early return on a failed
    // write leaves nothing behind and a further writable turn finds no work.
    std::vector<std::uint8_t> body = std::move(found->second);
    httpBodies_.erase(found);
    const std::size_t length = body.size() - LWS_PRE;
    if (lws_write(wsi, body.data() + LWS_PRE, length, LWS_WRITE_HTTP_FINAL) != static_cast<int>(length))
        return -1;
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

// Decides whether a request may become a WebSocket. Returning 0 accepts it; 1 tells libwebsockets
// that a response has already been sent, so it must not upgrade.
int ViewerServer::onConfirmUpgrade(lws* wsi)
{
    std::string_view rest;
    // The string must outlive the view in rest, which points into it.
    const std::string path = headerValue(wsi, WSI_TOKEN_GET_URI);
    if (!tokenPrefixed(path, rest) || rest != "ws") {
        refuseHttp(wsi, HTTP_STATUS_FORBIDDEN, "forbidden: wrong or missing token in the address");
        return 1;
    }
    // A browser says where the page came from; only our own page may drive the device.
    const std::string pageOrigin = headerValue(wsi, WSI_TOKEN_ORIGIN);
    // A request with no Origin header passes this test, so a client that is not a browser can
    // connect if it has the token.
    if (!pageOrigin.empty() && pageOrigin != origin()) {
        refuseHttp(wsi, HTTP_STATUS_FORBIDDEN, "forbidden: the page is not the viewer's");
        return 1;
    }
    // Sessions are counted once established. With 16 open, the next request gets a 503 response.
    if (sessions_.size() >= maxSessions) {
        refuseHttp(wsi, HTTP_STATUS_SERVICE_UNAVAILABLE, "too many viewers of this device");
        return 1;
    }
    return 0;
}

int ViewerServer::onEstablished(lws* wsi, std::uint64_t& sessionId)
{
    // Ids count up and are not reused, unlike connection addresses. An answer that arrives after
    // its page has gone therefore finds no session, and cannot reach a different page.
    sessionId = nextSessionId_++;
    Session& session = sessions_[sessionId];
    session.wsi = wsi;
    // The greeting is queued before the first writable turn, and onWritable empties the outbox
    // before it sends any screen. The page thus learns the profile and buttons before its first
    // picture.
    session.outbox.push_back(helloMessage());
    lws_callback_on_writable(wsi);
    return 0;
}

// Collects the pieces of a message and handles it when the last one arrives. Returning -1 closes
// the connection; 0 keeps it open.
int ViewerServer::onReceive(lws* wsi, std::uint64_t sessionId, const char* data, std::size_t length)
{
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end())
        return -1;
    Session& session = found->second;
    if (lws_frame_is_binary(wsi)) {
        static constexpr char reason[] = "the viewer takes text messages only";
        lws_close_reason(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE,
            reinterpret_cast<unsigned char*>(const_cast<char*>(reason)), sizeof reason - 1);
        return -1;
    }
    // The close is already scheduled, so anything that still arrives is ignored.
    if (session.closingTooLarge)
        return 0;
    if (lws_is_first_fragment(wsi))
        session.incoming.clear();
    // The sum is tested before appending, so the stored text stays within maxInputBytes. Four
    // pieces of 4096 bytes make exactly 16384 and pass; one more byte starts the dropping. That
    // state is never cleared, because such a session always ends in a close.
    if (session.dropping || session.incoming.size() + length > maxInputBytes) {
        session.dropping = true;
        session.incoming.clear();
        session.droppedBytes += length;
        if (session.droppedBytes > maxDroppedBytes)
            return closeTooLarge(wsi);
        // The refusal waits for the end of the message. onWritable sees the flag and sends the
        // close with its reason.
        if (lws_is_final_fragment(wsi)) {
            session.closingTooLarge = true;
            lws_callback_on_writable(wsi);
        }
        return 0;
    }
    session.incoming.append(data, length);
    if (!lws_is_final_fragment(wsi))
        return 0;
    const std::string message = std::move(session.incoming);
    session.incoming.clear();
    handleInput(sessionId, message);
    return 0;
}

int ViewerServer::closeTooLarge(lws* wsi)
{
    static constexpr char reason[] = "message too large";
    lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE,
        reinterpret_cast<unsigned char*>(const_cast<char*>(reason)), sizeof reason - 1);
    return -1;
}

// Runs on the service thread, so refusals go straight to the session's outbox. Accepted input is
// only queued here; doing the device work in place would hold up every page.
void ViewerServer::handleInput(std::uint64_t sessionId, const std::string& message)
{
    auto input = parseViewerInput(message);
    if (!input) {
        queueText(sessionId, refusal(input.error()));
        return;
    }
    if (const auto* command = std::get_if<CommandInput>(&input.value())) {
        // Only names in the panel list may run, compared exactly. This must come before the post,
        // which moves the input that the command pointer looks into.
        const bool offered = std::any_of(options_.panel.begin(), options_.panel.end(),
            [&](const PanelCommand& entry) { return entry.name == command->name; });
        if (!offered) {
            queueText(sessionId, refusal("'" + command->name + "' is not a command of the viewer's panel"));
            return;
        }
    }
    // The lambda owns its input and holds the session by id, since the page may disconnect before
    // the action thread gets to it. Answers go through mail() because sessions_ belongs to the
    // service thread.
    const bool queued = actions_->post([this, sessionId, request = std::move(input.value())] {
        if (std::optional<std::string> answer = carryOut(request))
            mail(sessionId, std::move(*answer));
    });
    if (!queued)
        queueText(sessionId, refusal("the device is busy; input dropped"));
}

std::optional<std::string> ViewerServer::carryOut(const ViewerInput& input)
{
    DeviceControl& device = *inputDevice_;
    // Success is silent: the page hears about stylus, key, text and rotate input only when it
    // fails.
    const auto unlessFailed = [](const ControlStatus& status) -> std::optional<std::string> {
        return status ? std::nullopt : std::optional(failure(status.error()));
    };
    return std::visit(
        [&](const auto& action) -> std::optional<std::string> {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, StylusInput>)
                return unlessFailed(device.stylus(action.phase, action.x, action.y));
            else if constexpr (std::is_same_v<Action, KeyInput>)
                return unlessFailed(device.key(action.virtualKey));
            else if constexpr (std::is_same_v<Action, TextInput>)
                return unlessFailed(device.type(action.text));
            else if constexpr (std::is_same_v<Action, RotateInput>) {
                // Rotation returns a size instead of a plain status, so it cannot use
                // unlessFailed. The size is not passed on.
                auto size = device.rotate(DeviceControl::Orientation::toggle);
                return size ? std::nullopt : std::optional(failure(size.error()));
            } else {
                // A command answers either way, with its id so the page can match it. A command
                // that failed is still a "result", with succeeded set to false. This branch takes
                // whatever the tests above did not, so a new input type needs its own branch
                // before it.
                const CommandOutcome outcome = options_.runCommand(action.name, action.arguments);
                return Json {
                    { "type", "result" }, { "id", action.id }, { "succeeded", outcome.succeeded },
                    { "text", outcome.text }
                }.dump(-1, ' ', false, Json::error_handler_t::replace);
            }
        },
        input);
}

// For the service thread only, as it touches sessions_ without a lock. Text for a session that has
// closed is dropped.
void ViewerServer::queueText(std::uint64_t sessionId, std::string text)
{
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end())
        return;
    found->second.outbox.push_back(std::move(text));
    lws_callback_on_writable(found->second.wsi);
}

void ViewerServer::mail(std::uint64_t sessionId, std::string text)
{
    {
        std::lock_guard lock(mailMutex_);
        mail_.emplace_back(sessionId, std::move(text));
    }
    // The wake-up comes after the text is stored, so onWakeUp finds it. It is also made outside
    // the lock, which keeps the mutex held only for the append.
    lws_cancel_service(context_.get());
}

void ViewerServer::onWakeUp()
{
    std::vector<std::pair<std::uint64_t, std::string>> delivered;
    {
        std::lock_guard lock(mailMutex_);
        // Several wake-ups may be merged into one, so all waiting mail is taken at once. Swapping
        // keeps the lock short and lets the action thread go on posting while the texts are handed
        // out.
        delivered.swap(mail_);
    }
    for (auto& [sessionId, text] : delivered)
        queueText(sessionId, std::move(text));
    // The screen may have changed: every page that is behind gets a turn to write.
    for (auto& [sessionId, session] : sessions_)
        lws_callback_on_writable(session.wsi);
}

// Each turn sends at most one thing, in this order: the pending close, the oldest queued text,
// then the screen.
int ViewerServer::onWritable(std::uint64_t sessionId)
{
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end())
        return -1;
    Session& session = found->second;
    if (session.closingTooLarge)
        return closeTooLarge(session.wsi);
    if (!session.outbox.empty()) {
        std::string text = std::move(session.outbox.front());
        session.outbox.pop_front();
        std::vector<unsigned char> buffer(LWS_PRE + text.size());
        std::memcpy(buffer.data() + LWS_PRE, text.data(), text.size());
        if (lws_write(session.wsi, buffer.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT)
            < static_cast<int>(text.size()))
            return -1;
        // The screen and the rest of the outbox follow on the next turn.
        lws_callback_on_writable(session.wsi);
        return 0;
    }
    // Asks for what changed since the picture this page last received, so each page advances at
    // its own pace. Without an update no further turn is requested; the next wake-up does that.
    auto update = feed_->updateSince(session.seenChange, LWS_PRE);
    if (!update)
        return 0;
    const std::size_t length = update->message.size() - LWS_PRE;
    if (lws_write(session.wsi, update->message.data() + LWS_PRE, length, LWS_WRITE_BINARY)
        < static_cast<int>(length))
        return -1;
    // Moves forward only after the write was accepted. The number is kept per session, so one slow
    // page does not affect what the others are sent.
    session.seenChange = update->change;
    return 0;
}

// Describes the device and what the page can offer: the profile's buttons and the panel's
// commands. These command names come from the same list that handleInput checks, so the page can
// offer exactly those it accepts.
std::string ViewerServer::helloMessage() const
{
    Json buttons = Json::array();
    for (const HandheldButton& button : handheldButtons(profile_))
        buttons.push_back({ { "key", button.key }, { "label", button.label }, { "group", button.group } });
    Json commands = Json::array();
    for (const PanelCommand& command : options_.panel)
        commands.push_back({ { "name", command.name }, { "arguments", command.arguments },
            { "summary", command.summary }, { "details", command.details } });
    return Json {
        { "type", "hello" }, { "profile", profile_.name }, { "dpi", profile_.dpi },
        { "phoneEdition", profile_.phoneEdition }, { "generation", profile_.platformMajorVersion },
        { "buttons", std::move(buttons) }, { "commands", std::move(commands) }
    }.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace kv::emu::viewer
