/*
 * Lets controls run against a window that exists only in memory. A message sent to the parent goes
 * straight to handleMessage, and the overridden handlers add a line of text to heard, so a test
 * can compare what was reported and in which order. Calls such as posting, timers and showing do
 * nothing and return false.
 */
#pragma once

// A parent for controls in tests without a device: it stands where a dialog would, records what
// its controls tell it and answers colour requests with a brush the test chooses.

#include "platform/ui/Control.h"
#include "platform/ui/ControlNumbers.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class ControlTestParent : public ui::WindowBase {
public:
    // Fills in by hand what identifies a live window: a number other than 0, which destroyWindow
    // uses for a window that is gone, and the thread that owns it.
    ControlTestParent()
    {
        id_ = 0x7000;
        owner_ = std::this_thread::get_id();
    }
    // Lets go of children still attached before the base class is destroyed.
    ~ControlTestParent() override { dropChildrenQuietly(); }

    std::vector<std::string> heard;
    // While empty, colour requests get the base class's answer.
    std::optional<gfx::Brush> colorBrush;

    ui::Window* topLevel() override { return nullptr; }
    bool setText(const std::u16string& text) override
    {
        text_ = text;
        return true;
    }
    bool enable(bool) override { return false; }
    bool show(std::uint32_t) override { return false; }
    bool post(std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    std::uint32_t send(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        // Handled at once on the calling thread, so heard is up to date when send returns.
        return handleMessage(message, wParam, lParam);
    }
    bool setTimer(std::uint32_t, std::uint32_t) override { return false; }
    bool killTimer(std::uint32_t) override { return false; }
    // Claims success but paints nothing; tests call paintInto themselves.
    bool invalidate(bool) override { return true; }
    bool destroyWindow() override
    {
        destroyChildren();
        id_ = 0;
        return true;
    }

protected:
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId) override
    {
        heard.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    }
    bool onDrawItem(ui::DrawItemRequest& request) override
    {
        // Records the request and draws no pixels, for example "draw 7 0".
        heard.push_back("draw " + std::to_string(request.controlId) + " " + std::to_string(request.state));
        return true;
    }
    void onControlColor(std::uint32_t message, ui::ColorRequest& request) override
    {
        heard.push_back("color " + std::to_string(message));
        if (!colorBrush) {
            WindowBase::onControlColor(message, request);
            return;
        }
        // Otherwise text would fill its own background box over the brush.
        request.context->setBackgroundMode(gfx::BackgroundMode::Transparent);
        request.brush = *colorBrush;
    }
};

} // namespace kv::test
