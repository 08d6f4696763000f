/*
 * Relays a control client's question about a window's children to the thread that owns the window,
 * without blocking devd. The first handle records the question in queries_, queues a message
 * carrying its id and returns held, so the client has no answer yet. The second handle matches the
 * owner's report to that id and replies to the stored address. Until then tick can expire the
 * question, threadEnded can fail it, and controlClientGone can drop it without a reply.
 */
#include "emulator/devd/WindowTreeService.h"

#include "emulator/devd/MessageService.h"
#include "emulator/devd/WindowManager.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

WindowTreeService::WindowTreeService(DeviceContext& device, WindowManager& windows, MessageService& messages)
    : device_(device)
    , windows_(windows)
    , messages_(messages)
{
}

Answer<WindowTreeReply> WindowTreeService::handle(const Caller& caller, const WindowTree& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return WindowTreeReply { "no window " + std::to_string(request.window), {} };
    // The owner knows its child windows; it answers the next time it looks at its queue.
    const std::uint32_t queryId = nextQuery_++;
    QueuedMessage query { window->id, 0, 0, 0, device_.clock.tickCount(), queryId };
    query.treeQuery = true;
    // Recorded before the push, so the new entry is the last one and pop_back removes exactly it
    // when the push fails.
    queries_.push_back(
        { caller.address, queryId, window->id, window->threadId, std::chrono::steady_clock::now() });
    if (!messages_.pushSent(window->threadId, query)) {
        queries_.pop_back();
        return WindowTreeReply { "the window's owner does not read its messages", {} };
    }
    return held;
}

Answer<EmptyReply> WindowTreeService::handle(const Caller& caller, const ReportWindowTree& request)
{
    // Id and reporting thread must both match, so a thread cannot answer a question put to another
    // one. A report that comes after the question expired finds nothing and changes nothing.
    auto query = std::find_if(queries_.begin(), queries_.end(), [&](const TreeQuery& waiting) {
        return waiting.queryId == request.queryId && waiting.threadId == caller.threadId;
    });
    if (query == queries_.end())
        return EmptyReply {};
    // Copied out first, since erase invalidates the iterator while the address and window are
    // still needed.
    const TreeQuery answered = *query;
    queries_.erase(query);
    WindowTreeReply reply;
    // The asked window's own entry comes from devd's list and goes first. If the window is no
    // longer listed, the reply holds just the reported nodes.
    if (const DeviceWindow* window = windows_.windows().find(answered.window))
        reply.nodes.push_back({ window->id, window->parent, 0, window->className, window->title, window->rect,
            window->visible(), window->enabled() });
    // Only children of this window count; a client cannot make up other windows' entries.
    for (const TreeNode& node : request.nodes)
        if (node.window != answered.window)
            reply.nodes.push_back(node);
    // Address and nodes are captured by value, because these locals are gone once the function has
    // returned.
    return Answer<EmptyReply>(EmptyReply {}).andThen([this, address = answered.address, reply] {
        device_.responder.reply(address, reply);
    });
}

void WindowTreeService::tick()
{
    if (queries_.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    std::vector<TreeQuery> expired;
    // With a timeout of 5 s, a question asked 4.9 s ago stays and one asked exactly 5 s ago
    // expires.
    std::erase_if(queries_, [&](const TreeQuery& query) {
        if (now - query.asked < timeout)
            return false;
        expired.push_back(query);
        return true;
    });
    for (const TreeQuery& query : expired)
        device_.responder.reply(query.address,
            WindowTreeReply { "the window's owner did not answer within " + std::to_string(timeout.count())
                    + " s (is it reading its messages?)",
                {} });
}

std::optional<int> WindowTreeService::loopTimeoutMs() const
{
    // Unanswered questions need a look now and then.
    if (queries_.empty())
        return std::nullopt;
    return 50;
}

void WindowTreeService::threadEnded(DeviceThread& thread)
{
    std::vector<TreeQuery> unanswered;
    std::erase_if(queries_, [&](const TreeQuery& query) {
        if (query.threadId != thread.id)
            return false;
        unanswered.push_back(query);
        return true;
    });
    for (const TreeQuery& query : unanswered)
        device_.responder.reply(query.address, WindowTreeReply { "the window's owner ended", {} });
}

void WindowTreeService::controlClientGone(std::uint64_t connection)
{
    // The connection a reply would go to is gone, so none is sent. A later report for such a
    // question finds no match in handle.
    std::erase_if(queries_, [&](const TreeQuery& query) { return query.address.connection == connection; });
}

} // namespace kv::devd
