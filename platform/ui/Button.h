#pragma once

// A button control of any kind its style names: push button (the default one framed twice),
// check box and three-state box, radio button, group box, or owner-drawn, which asks its parent to
// draw it with the item state and rectangle. A tap presses it while the stylus stays on it and
// clicks it when the stylus comes up there; a subclass sees stylus down and up before the click.
// Automatic kinds change their check state themselves; an automatic radio button unchecks the
// others of its group.

#include "platform/ui/Control.h"

namespace kv::ui {

class Button : public Control {
public:
    std::uint32_t kind() const;
    std::uint32_t check() const { return check_; }
    // unchecked, checked or indeterminate; repaints when it changes.
    void setCheck(std::uint32_t state);
    bool isPressed() const { return pressed_; }
    // What a tap does: the automatic check change and the click command to the parent.
    void click();

    bool acceptsStylus() const override;
    bool takesFocus() const override;
    void refreshFromTemplate(const DialogItem& item) override;
    void describe(ipc::TreeNode& node) const override;

protected:
    // A control object made again starts afresh.
    void onCreate() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusMove(int x, int y) override;
    void onStylusUp(int x, int y) override;
    void onKeyUp(std::uint32_t key) override;
    void onSetFocus(WindowId) override { invalidate(); }
    void onKillFocus(WindowId) override { invalidate(); }
    void onEnable(bool enabled) override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    bool isCheckKind() const;
    bool isRadioKind() const;
    void setPressed(bool pressed);
    void uncheckGroupSiblings();
    void paintPushButton(gfx::DeviceContext& context, const gfx::Rect& area);
    void paintCheckOrRadio(gfx::DeviceContext& context, const gfx::Rect& area);
    void paintGroupBox(gfx::DeviceContext& context, const gfx::Rect& area);

    std::uint32_t check_ = 0;
    bool pressed_ = false;
    bool tracking_ = false;
};

} // namespace kv::ui
