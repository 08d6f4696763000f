// Control requests about windows and input: the window list, taps, keys and typed text.

#include "emulator/devd/DeviceDaemon.h"
#include "emulator/devd/DeviceDaemonReplies.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

// The z values count up from 0 in the order of stack(), so the first window listed has z 0. Each
// id in the stack must be known to find(), whose result is dereferenced unchecked.
void DeviceDaemon::handle(Connection& c, const ListWindows&, const PacketHeader& header)
{
    WindowListReply reply;
    std::uint32_t z = 0;
    for (std::uint32_t id : windows_.stack()) {
        const DeviceWindow& window = *windows_.find(id);
        reply.windows.push_back({ id, window.processId, window.className, window.title, window.rect,
            window.visible(), window.topMost(), z++, windows_.foreground() == id });
    }
    send(c, header.messageId, header.sequence, reply);
}

void DeviceDaemon::handle(Connection& c, const Tap& request, const PacketHeader& header)
{
    const auto target = windows_.windowAt(request.x, request.y);
    log_->write(clock_.now(), "tap " + std::to_string(request.x) + " " + std::to_string(request.y));
    // A tap that hits no window still counts as done, with an empty error text; it has been logged
    // above all the same.
    if (!target) {
        send(c, header.messageId, header.sequence, ControlDone {});
        return;
    }
    // A tap activates the window it lands on, as a click does.
    if (windows_.foreground() != *target)
        activate(*target, ui::activeByClick);
    // Looked up after activate, so the rectangle is the one in force when the messages are posted.
    // With the window at (100, 50), a tap at (120, 300) becomes x 20 and y 250, packed as
    // 0x00FA0014. The masks keep each coordinate within its own 16 bits.
    const DeviceWindow& window = *windows_.find(*target);
    // Client coordinates in the low and high words, as the handheld packs them.
    const std::uint32_t point = (static_cast<std::uint32_t>((request.y - window.rect.y) & 0xffff) << 16)
        | static_cast<std::uint32_t>((request.x - window.rect.x) & 0xffff);
    // The up message is posted only if the down message was accepted, so a window that refuses the
    // first is not sent a lone release.
    std::uint32_t error = post(window, ui::message::stylusDown, 1, point, true);
    if (error == errorSuccess)
        error = post(window, ui::message::stylusUp, 0, point, true);
    send(c, header.messageId, header.sequence,
        ControlDone { error == errorSuccess ? "" : "the window under the point does not take input" });
}

void DeviceDaemon::handle(Connection& c, const PressKey& request, const PacketHeader& header)
{
    // Press first, then release. The reply reports success without saying whether any window took
    // the key.
    keyStroke(request.virtualKey, false);
    keyStroke(request.virtualKey, true);
    send(c, header.messageId, header.sequence, ControlDone {});
}

// Characters go to the foreground window, one message for each UTF-16 unit, so a character outside
// the basic plane arrives as two. The first refusal ends the loop with an error, but the
// characters posted before it are not taken back.
void DeviceDaemon::handle(Connection& c, const TypeText& request, const PacketHeader& header)
{
    const DeviceWindow* focus = windows_.find(windows_.foreground());
    if (!focus) {
        send(c, header.messageId, header.sequence, ControlDone { "no window has the focus" });
        return;
    }
    for (char16_t character : request.text)
        if (post(*focus, ui::message::character, character, 1, true) != errorSuccess) {
            send(
                c, header.messageId, header.sequence, ControlDone { "the focus window does not take input" });
            return;
        }
    send(c, header.messageId, header.sequence, ControlDone {});
}

// Answered in two stages. This handler puts a query in the queue of the window's thread and holds
// the request in treeQueries_; then either ReportWindowTree brings the nodes or expireTreeQueries
// gives up. An unknown window or a refused query is answered at once and leaves nothing held.
void DeviceDaemon::handle(Connection& c, const WindowTree& request, const PacketHeader& header)
{
    const DeviceWindow* window = windows_.find(request.window);
    if (!window) {
        send(c, header.messageId, header.sequence,
            WindowTreeReply { "no window " + std::to_string(request.window), {} });
        return;
    }
    // The owner knows its child windows; it answers the next time it looks at its queue.
    const std::uint32_t queryId = nextTreeQuery_++;
    QueuedMessage query { window->id, 0, 0, 0, clock_.tickCount(), queryId };
    query.treeQuery = true;
    if (!queues_[window->threadId].pushSent(query)) {
        send(c, header.messageId, header.sequence,
            WindowTreeReply { "the window's owner does not read its messages", {} });
        return;
    }
    // Recorded before deliverTo, so the query is already known when the thread gets to answer it.
    treeQueries_.push_back({ HeldControl { c.id, header.messageId, header.sequence, 0, 0, std::nullopt, {} },
        queryId, window->id, window->threadId, std::chrono::steady_clock::now() });
    deliverTo(window->threadId);
}

void DeviceDaemon::expireTreeQueries()
{
    // Host time rather than the device clock, as a manual clock stands still and would never let a
    // query expire.
    const auto now = std::chrono::steady_clock::now();
    std::vector<TreeQuery> expired;
    // Expired queries are copied out while they are removed and answered only afterwards, so
    // replyToControl does not run in the middle of changing the list.
    std::erase_if(treeQueries_, [&](const TreeQuery& query) {
        if (now - query.asked < treeQueryTimeout)
            return false;
        expired.push_back(query);
        return true;
    });
    for (const TreeQuery& query : expired)
        replyToControl(query.held,
            WindowTreeReply { "the window's owner did not answer within "
                    + std::to_string(treeQueryTimeout.count()) + " s (is it reading its messages?)",
                {} });
}

void DeviceDaemon::handle(Connection& c, const ReportWindowTree& request, const PacketHeader& header)
{
    // The reporting client is acknowledged in any case, even when its answer comes too late and is
    // dropped below.
    send(c, header.messageId, header.sequence, EmptyReply {});
    // The query id alone is not enough: the report must also come from the thread that was asked.
    auto query = std::find_if(treeQueries_.begin(), treeQueries_.end(), [&](const TreeQuery& waiting) {
        return waiting.queryId == request.queryId && waiting.threadId == c.threadId;
    });
    if (query == treeQueries_.end())
        return;
    // Copied because erase invalidates the iterator, and the held request is needed for the reply.
    const TreeQuery answered = *query;
    treeQueries_.erase(query);
    WindowTreeReply reply;
    // The window's own entry is built from devd's record and comes first. If the window has gone
    // since it was asked, that entry is left out and the reported nodes are still sent.
    if (const DeviceWindow* window = windows_.find(answered.window))
        reply.nodes.push_back({ window->id, window->parent, 0, window->className, window->title, window->rect,
            window->visible(), window->enabled() });
    // Only children of this window count; a client cannot make up other windows' entries.
    for (const TreeNode& node : request.nodes)
        if (node.window != answered.window)
            reply.nodes.push_back(node);
    replyToControl(answered.held, reply);
}

} // namespace kv::devd
