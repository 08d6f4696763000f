/*
 * Holds viewers' watches until the numbered state of the screen differs from the number they last
 * saw. Both watch and look first take a snapshot and compare it with the stored one, then answer
 * the watches that are due, so a reply carries the number of the state it shows. Surfaces enter
 * the snapshot as pointers, so new pixels in the same surface count only through the damage
 * counter.
 */
#include "emulator/devd/ScreenWatch.h"

#include "emulator/devd/ScreenComposer.h"

#include <algorithm>

namespace kv::devd {

void ScreenWatch::refresh(
    const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height)
{
    Layout now { width, height, damage_, {} };
    now.placements.reserve(windows.stack().size());
    for (std::uint32_t id : windows.stack()) {
        const DeviceWindow& window = *windows.find(id);
        now.placements.push_back({ id, window.rect, window.visible(), surfaces.find(id) });
    }
    // The first snapshot counts even if it equals the empty layout, so numbering starts at 1 and a
    // watcher with seenChange 0 is answered at once.
    if (change_ == 0 || !(now == layout_)) {
        layout_ = std::move(now);
        ++change_;
    }
}

ScreenWatch::Answers ScreenWatch::watch(const Watcher& watcher, const WindowTable& windows,
    const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height)
{
    watchers_.push_back(watcher);
    refresh(windows, surfaces, width, height);
    return answerDue(windows, surfaces, width, height);
}

ScreenWatch::Answers ScreenWatch::look(
    const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height)
{
    if (watchers_.empty())
        return {};
    refresh(windows, surfaces, width, height);
    return answerDue(windows, surfaces, width, height);
}

void ScreenWatch::forget(std::uint64_t connection)
{
    std::erase_if(watchers_, [&](const Watcher& watcher) { return watcher.connection == connection; });
}

ScreenWatch::Answers ScreenWatch::answerDue(
    const WindowTable& windows, const SurfaceStore& surfaces, std::uint32_t width, std::uint32_t height)
{
    Answers answers;
    std::erase_if(watchers_, [&](const Watcher& watcher) {
        // Numbers are compared for equality, not order: at change 3, a watcher that saw 3 stays
        // held and one that saw 7 is answered.
        if (watcher.seenChange == change_)
            return false;
        answers.watchers.push_back(watcher);
        return true;
    });
    if (answers.watchers.empty())
        return answers;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const kv::gfx::Bitmap screen = composeScreen(windows, surfaces, w, h);
    // A copy of its own, so the viewer keeps a still picture however the screen goes on.
    answers.copy = WindowSurface::create(w, h);
    // The due watchers have already left the list, so they get the failure as their answer.
    if (!answers.copy || !screen.surface().valid()) {
        answers.copy.reset();
        answers.reply.failure = "no memory for a copy of the screen";
        return answers;
    }
    const kv::gfx::Surface target = answers.copy->pixels();
    for (int y = 0; y < h; ++y)
        std::copy_n(screen.surface().row(y), w, target.row(y));
    answers.reply = { {}, change_, width, height, static_cast<std::uint32_t>(target.stride()) };
    return answers;
}

} // namespace kv::devd
