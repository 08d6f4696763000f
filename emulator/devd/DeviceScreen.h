#pragma once

// The screen's size and resolution, from the device profile, and its rotation: landscape swaps
// width and height.

#include "platform/ipc/Protocol.h"

#include <cstdint>

namespace kv::devd {

class DeviceScreen {
public:
    DeviceScreen(std::uint32_t portraitWidth, std::uint32_t portraitHeight, std::uint32_t dpi)
        : portraitWidth_(portraitWidth)
        , portraitHeight_(portraitHeight)
        , dpi_(dpi)
    {
    }

    std::uint32_t width() const { return landscape_ ? portraitHeight_ : portraitWidth_; }
    std::uint32_t height() const { return landscape_ ? portraitWidth_ : portraitHeight_; }
    std::uint32_t dpi() const { return dpi_; }
    bool landscape() const { return landscape_; }
    // True when the orientation changed.
    bool rotate(kv::ipc::Orientation orientation);

private:
    std::uint32_t portraitWidth_;
    std::uint32_t portraitHeight_;
    std::uint32_t dpi_;
    bool landscape_ = false;
};

} // namespace kv::devd
