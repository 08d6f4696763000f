#pragma once

// Follows the device's composed screen on a connection of its own: a thread holds a
// screen-watch request in devd, which answers only when the screen changed, so an idle screen
// costs nothing. Each page asks for what changed since the picture it has.

#include "emulator/control/DeviceControl.h"
#include "emulator/viewer/ScreenUpdate.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv::emu::viewer {

class ScreenFeed {
public:
    // `changed` is called on the feed's thread after each new picture and once when the device is lost.
    ScreenFeed(std::unique_ptr<DeviceControl> device, std::function<void()> changed);
    ~ScreenFeed();
    ScreenFeed(const ScreenFeed&) = delete;
    ScreenFeed& operator=(const ScreenFeed&) = delete;

    // Waits (real time) for the first picture; false when the device failed first.
    bool waitForFirstPicture();

    struct Update {
        std::uint64_t change = 0;
        std::vector<std::uint8_t> message; // encodeScreenUpdate with the headroom asked for
    };
    // What a page that has picture `seenChange` (0: none) needs: the area changed since then, or the
    // whole screen when that is further back than the feed remembers; nullopt when it is up to date.
    std::optional<Update> updateSince(std::uint64_t seenChange, std::size_t headroom) const;

    // Empty while the device answers; else why it stopped.
    std::string failure() const;

private:
    void follow();

    struct Change {
        std::uint64_t change = 0;
        std::uint64_t previous = 0;
        ScreenArea area;
    };
    // Enough for a page that missed a few pictures while sending a large one.
    static constexpr std::size_t rememberedChanges = 32;

    std::unique_ptr<DeviceControl> device_;
    std::function<void()> changed_;
    mutable std::mutex mutex_;
    std::condition_variable firstPicture_;
    DeviceControl::ScreenImage current_;
    std::deque<Change> history_;
    std::string failure_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kv::emu::viewer
