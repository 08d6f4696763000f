#pragma once

// A dialog: a top-level window made from a template, with its controls. exec() runs it modally
// over an owner (disabled meanwhile, re-enabled and re-activated afterwards) and returns the value
// given to endDialog(); createModeless() makes one that lives beside its owner. Enter and the
// cancel key reach onOK and onCancel unless the focused control takes them itself.

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <vector>

namespace kv::ui {

class Dialog : public Window {
public:
    explicit Dialog(const DialogTemplate& layout);
    ~Dialog() override;

    // Modal: the value given to endDialog(), or -1 when the dialog could not be made or its window
    // ended without one (a quit also ends it with -1, and goes on to the loop outside).
    int exec(WindowId owner = 0);
    // Modeless: made and shown when the template says visible; false when refused.
    bool createModeless(WindowId owner = 0);
    // Ends a modal dialog with this value once the current message is handled; ends a modeless
    // dialog's window at once.
    void endDialog(int result);
    bool isModal() const { return modal_; }

    // Moves every control to its place in another template of this dialog, all at once and keeping
    // the z-order; buttons and statics get their template text (or image) again. False, with
    // nothing moved, when a control of the template is missing or more than one item has the id
    // 0xFFFF (which could not tell the labels apart).
    bool relayout(const DialogTemplate& layout);

    const DialogUnits& units() const { return units_; }
    const gfx::Font& font() const { return font_; }
    Control* item(std::uint32_t controlId) const { return findControl(controlId); }
    template<typename T> T* itemAs(std::uint32_t controlId) const
    {
        return dynamic_cast<T*>(findControl(controlId));
    }
    // Puts an object of the program's own control class in place of the control with this id.
    bool bindControl(std::uint32_t controlId, Control& replacement);
    // Gives the focus to the control with this id.
    bool setFocusTo(std::uint32_t controlId);

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

protected:
    // After the controls are made, before the dialog shows; true lets the focus go to the first
    // control in Tab order, false means the handler placed it.
    virtual bool onInitDialog() { return true; }
    virtual void onOK() { endDialog(idOk); }
    virtual void onCancel() { endDialog(idCancel); }

    void onCommand(std::uint32_t id, std::uint32_t code, WindowId from) override;
    void onClose() override { onCancel(); }
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    bool handleDialogKey(std::uint32_t key) override;
    void windowEnded() override;

private:
    bool build(WindowId owner);
    gfx::Rect placement(WindowId owner) const;
    // The default push button's id, else that of OK.
    std::uint32_t defaultCommand() const;

    const DialogTemplate& layout_;
    DialogUnits units_;
    gfx::Font font_;
    std::vector<std::unique_ptr<Control>> controls_;
    MessageLoop* loop_ = nullptr;
    std::optional<int> result_;
    bool modal_ = false;
};

} // namespace kv::ui
