/*
 * Queues each watch request and replies through the device's responder once the screen's number
 * differs from the one the viewer named. A request and each tick take the same two steps: look
 * compares a fresh snapshot with the stored one and renumbers on a difference, then answerDue
 * sends one shared picture to the watches that are due. The size, lit state and number in a reply
 * come from that snapshot, so look must run first.
 */
#include "emulator/devd/ScreenWatchService.h"

#include "emulator/devd/ScreenComposer.h"
#include "emulator/devd/ScreenService.h"
#include "emulator/devd/WindowManager.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

ScreenWatchService::ScreenWatchService(DeviceContext& device, WindowManager& windows, ScreenService& screen)
    : device_(device)
    , windows_(windows)
    , screen_(screen)
{
}

Answer<ScreenImageReply> ScreenWatchService::handle(const Caller& caller, const WatchScreen& request)
{
    watchers_.push_back({ caller.address, request.seenChange });
    // The new watch is treated like the waiting ones, so a stale number is answered right here;
    // the caller still gets held, because the reply goes through the responder.
    look();
    answerDue();
    return held;
}

void ScreenWatchService::tick()
{
    if (watchers_.empty())
        return;
    // Nothing is noted while nobody watches, so several changes in that time become one new number
    // at the next look.
    look();
    answerDue();
}

void ScreenWatchService::controlClientGone(std::uint64_t connection)
{
    std::erase_if(
        watchers_, [&](const Watcher& watcher) { return watcher.address.connection == connection; });
}

void ScreenWatchService::stopping()
{
    for (const Watcher& watcher : watchers_)
        device_.responder.reply(watcher.address, ScreenImageReply { "device shut down", 0, 0, 0, 0 });
    watchers_.clear();
}

void ScreenWatchService::look()
{
    const WindowTable& windows = windows_.windows();
    Layout now { screen_.screen().width(), screen_.screen().height(), screen_.damageReports(),
        screen_.displayLit(), {} };
    now.placements.reserve(windows.stack().size());
    for (std::uint32_t id : windows.stack()) {
        const DeviceWindow& window = *windows.find(id);
        now.placements.push_back({ id, window.rect.x, window.rect.y, window.rect.width, window.rect.height,
            window.visible(), screen_.surfaces().find(id) });
    }
    // With change_ at 0 the first look always numbers the screen 1, which makes a viewer that
    // sends 0 get a picture immediately.
    if (change_ == 0 || !(now == layout_)) {
        layout_ = std::move(now);
        ++change_;
    }
}

void ScreenWatchService::answerDue()
{
    std::vector<Watcher> due;
    std::erase_if(watchers_, [&](const Watcher& watcher) {
        if (watcher.seenChange == change_)
            return false;
        due.push_back(watcher);
        return true;
    });
    if (due.empty())
        return;
    const int width = static_cast<int>(layout_.width), height = static_cast<int>(layout_.height);
    // A switched-off display shows nothing, whatever the windows hold.
    const kv::gfx::Bitmap screen = layout_.lit
        ? composeScreen(windows_.windows(), screen_.surfaces(), width, height)
        : kv::gfx::Bitmap::create(width, height);
    // A copy of its own, so the viewer keeps a still picture however the screen goes on.
    const auto copy = WindowSurface::create(width, height);
    // These watches are already out of the queue, so each must be told of the failure or its
    // viewer would wait for a reply that never comes.
    if (!copy || !screen.surface().valid()) {
        for (const Watcher& watcher : due)
            device_.responder.reply(
                watcher.address, ScreenImageReply { "no memory for a copy of the screen", 0, 0, 0, 0 });
        return;
    }
    const kv::gfx::Surface target = copy->pixels();
    // Rows are copied singly because the two pictures may have different strides; the reply
    // carries the stride of the copy.
    for (int y = 0; y < height; ++y)
        std::copy_n(screen.surface().row(y), width, target.row(y));
    const ScreenImageReply reply { {}, change_, layout_.width, layout_.height,
        static_cast<std::uint32_t>(target.stride()) };
    // One descriptor serves all due viewers, so copy has to live until the last reply is made.
    const int fd = copy->fd();
    for (const Watcher& watcher : due)
        device_.responder.reply(watcher.address, reply, std::span<const int>(&fd, 1));
}

} // namespace kv::devd
