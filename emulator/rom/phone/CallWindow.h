#pragma once

// One of the phone's call windows: a top-level window of class "Dialog" across the lower part of
// the screen that shows the call's heading, the caller's number and name, and two buttons drawn
// in its bottom strip. It is made once at start and only shown and hidden afterwards, so another
// program that moved, re-parented or restyled it keeps the window it changed.

#include "platform/ui/Window.h"

#include <functional>
#include <string>

namespace kv::rom {

class CallWindow : public ui::Window {
public:
    using Action = std::function<void()>;

    CallWindow(std::u16string heading, std::u16string leftButton, std::u16string rightButton, Action onLeft,
        Action onRight);

    bool create(const std::u16string& title);
    // Shows the call; the texts are drawn at the next paint.
    void showCall(const std::u16string& number, const std::u16string& name);
    void hideCall();

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusUp(int x, int y) override;
    // A turned screen: the window moves to the new bottom and width.
    void onSettingChange(std::uint32_t, std::uint32_t) override { move(placement()); }

private:
    static gfx::Rect placement();
    gfx::Rect buttonArea(bool left) const;

    std::u16string heading_;
    std::u16string leftButton_;
    std::u16string rightButton_;
    Action onLeft_;
    Action onRight_;
    std::u16string number_;
    std::u16string name_;
};

} // namespace kv::rom
