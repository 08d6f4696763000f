/*
 * A thread of its own fetches pictures, keeps the newest in current_ and records in history_ which
 * area each change touched; pages read both through updateSince(). mutex_ guards the state shared
 * between the threads. The callback runs with the lock released, so it can call back into the feed
 * without deadlock.
 */
#include "emulator/viewer/ScreenFeed.h"

namespace kv::emu::viewer {

ScreenFeed::ScreenFeed(std::unique_ptr<DeviceControl> device, std::function<void()> changed)
    : device_(std::move(device))
    , changed_(std::move(changed))
    , thread_([this] { follow(); })
{
}

ScreenFeed::~ScreenFeed()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // stopping_ is set before the disconnect, so when the pending watch ends follow() returns
    // quietly instead of reporting a lost device. The join has to come last, as the thread uses
    // device_.
    device_->disconnect();
    thread_.join();
}

void ScreenFeed::follow()
{
    std::uint64_t seen = 0;
    DeviceControl::ScreenImage previous;
    for (;;) {
        auto image = device_->watchScreen(seen);
        std::unique_lock lock(mutex_);
        if (stopping_)
            return;
        if (!image) {
            failure_ = image.error();
            lock.unlock();
            firstPicture_.notify_all();
            changed_();
            return;
        }
        DeviceControl::ScreenImage& next = image.value();
        seen = next.change;
        // Has to be worked out before current_ is replaced, since it compares the old pixels with
        // the new ones.
        const std::optional<ScreenArea> area = changedArea(current_, next);
        const std::uint64_t previousChange = current_.change;
        current_ = std::move(next);
        // A new change number with identical pixels updates current_ but wakes nobody and leaves
        // no history entry.
        if (!area)
            continue;
        history_.push_back({ current_.change, previousChange, *area });
        if (history_.size() > rememberedChanges)
            history_.pop_front();
        lock.unlock();
        firstPicture_.notify_all();
        changed_();
    }
}

bool ScreenFeed::waitForFirstPicture()
{
    std::unique_lock lock(mutex_);
    // A failure also ends the wait, or a device lost before its first picture would block the
    // caller for good.
    firstPicture_.wait(lock, [this] { return current_.change != 0 || !failure_.empty(); });
    return failure_.empty();
}

std::optional<ScreenFeed::Update> ScreenFeed::updateSince(
    std::uint64_t seenChange, std::size_t headroom) const
{
    std::lock_guard lock(mutex_);
    if (current_.change == 0 || history_.empty() || history_.back().change == seenChange)
        return std::nullopt;
    // Walk back through the remembered changes to the page's picture, uniting their areas.
    std::optional<ScreenArea> area;
    // With changes 5 to 6 and 6 to 7 remembered, a page at 5 gets the union of both areas and a
    // page at 6 the latter alone.
    for (auto change = history_.rbegin(); change != history_.rend(); ++change) {
        area = area ? area->unite(change->area) : change->area;
        if (change->previous == seenChange)
            break;
        // The oldest entry did not lead back to the page's picture, so what it missed is unknown
        // and the whole screen is sent.
        if (std::next(change) == history_.rend())
            area = wholeScreen(current_);
    }
    // Areas from before a rotation may lie outside the screen as it is now.
    if (seenChange == 0 || area->x + area->width > current_.width || area->y + area->height > current_.height)
        area = wholeScreen(current_);
    return Update { history_.back().change, encodeScreenUpdate(current_, *area, headroom) };
}

std::string ScreenFeed::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

} // namespace kv::emu::viewer
