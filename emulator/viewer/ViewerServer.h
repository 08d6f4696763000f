#pragma once

// The web viewer of a running device: an HTTP and WebSocket server on the loopback address that
// serves the page and carries the live screen to it and its input to the device. Every request
// must name the run's token in its path (/TOKEN/...); anything else is refused.

#include "emulator/control/ControlResult.h"
#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "emulator/viewer/AccessToken.h"
#include "emulator/viewer/PanelCommand.h"
#include "emulator/viewer/ViewerInput.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct lws;
struct lws_context;

namespace kv::emu::viewer {

class ActionQueue;
class ScreenFeed;

struct ViewerOptions {
    std::filesystem::path deviceDir;
    std::uint16_t port = 0; // 0: a free port the system picks
    std::vector<PanelCommand> panel;
    CommandRunner runCommand;
};

class ViewerServer {
public:
    static ControlResult<std::unique_ptr<ViewerServer>> start(ViewerOptions options);
    ~ViewerServer();
    ViewerServer(const ViewerServer&) = delete;
    ViewerServer& operator=(const ViewerServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url() const;

    // Serves until stop() is called or the device goes away; fails with the reason in the latter case.
    ControlStatus run();
    // From any thread, a signal handler excepted.
    void stop();

    static int callback(lws* wsi, int reason, void* user, void* in, std::size_t length);

private:
    explicit ViewerServer(ViewerOptions options, AccessToken token, DeviceProfile profile);

    struct Session {
        lws* wsi = nullptr;
        std::uint64_t seenChange = 0;
        std::string incoming;
        // An oversized message is read to its end and dropped, and the close goes out on the
        // next writable turn: closing with unread data resets the connection, and a close
        // frame must not cut into a screen update still being sent, or the page never sees why.
        std::size_t droppedBytes = 0;
        bool dropping = false;
        bool closingTooLarge = false;
        std::deque<std::string> outbox;
    };

    int onHttp(lws* wsi, std::string_view path);
    int onHttpWritable(lws* wsi);
    int onConfirmUpgrade(lws* wsi);
    int onEstablished(lws* wsi, std::uint64_t& sessionId);
    int onReceive(lws* wsi, std::uint64_t sessionId, const char* data, std::size_t length);
    int onWritable(std::uint64_t sessionId);
    static int closeTooLarge(lws* wsi);
    void onWakeUp();

    // True when `path` starts with /TOKEN/; `rest` is what follows.
    bool tokenPrefixed(std::string_view path, std::string_view& rest) const;
    void handleInput(std::uint64_t sessionId, const std::string& message);
    // On the action thread: does what the page asked; what to tell the page, if anything.
    std::optional<std::string> carryOut(const ViewerInput& input);
    void queueText(std::uint64_t sessionId, std::string text);
    // From the worker and feed threads: text for a session, then wake the server.
    void mail(std::uint64_t sessionId, std::string text);
    std::string helloMessage() const;
    std::string origin() const;

    ViewerOptions options_;
    AccessToken token_;
    DeviceProfile profile_;
    std::uint16_t port_ = 0;
    struct ContextDeleter {
        void operator()(lws_context* context) const;
    };
    std::unique_ptr<lws_context, ContextDeleter> context_;
    std::unordered_map<lws*, std::vector<std::uint8_t>> httpBodies_;
    std::unordered_map<std::uint64_t, Session> sessions_;
    std::uint64_t nextSessionId_ = 1;
    std::mutex mailMutex_;
    std::vector<std::pair<std::uint64_t, std::string>> mail_;
    std::atomic<bool> stopRequested_ = false;
    // Made after the context, which they wake, and so ended before it.
    std::unique_ptr<DeviceControl> inputDevice_; // used on the action thread only
    std::unique_ptr<ScreenFeed> feed_;
    std::unique_ptr<ActionQueue> actions_;
};

} // namespace kv::emu::viewer
