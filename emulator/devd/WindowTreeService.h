#pragma once

// A control client's question for a window's tree of child windows, which only the owner thread
// knows: devd asks it through its queue and answers the client when it reports, or fails the
// question when the owner ends or does not answer in time.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <chrono>
#include <optional>
#include <vector>

namespace kv::devd {

class MessageService;
class WindowManager;

class WindowTreeService {
public:
    WindowTreeService(DeviceContext& device, WindowManager& windows, MessageService& messages);

    Answer<kv::ipc::WindowTreeReply> handle(const Caller& caller, const kv::ipc::WindowTree& request);
    Answer<kv::ipc::EmptyReply> handle(const Caller& caller, const kv::ipc::ReportWindowTree& request);

    // Fails the questions that waited too long.
    void tick();
    std::optional<int> loopTimeoutMs() const;
    void threadEnded(DeviceThread& thread);
    void controlClientGone(std::uint64_t connection);

private:
    struct TreeQuery {
        ReplyAddress address;
        std::uint32_t queryId = 0;
        std::uint32_t window = 0;
        std::uint32_t threadId = 0;
        std::chrono::steady_clock::time_point asked;
    };
    // How long (real time) an owner may take to describe its windows before the question fails.
    static constexpr std::chrono::seconds timeout { 5 };

    DeviceContext& device_;
    WindowManager& windows_;
    MessageService& messages_;
    std::vector<TreeQuery> queries_;
    std::uint32_t nextQuery_ = 1;
};

} // namespace kv::devd
