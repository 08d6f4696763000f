#pragma once

// A control: a child window that lives only in this process, inside its top-level window. It has
// an id, a class name, text, a rectangle in its parent's client coordinates, a style, and paints
// into its top-level window's surface clipped to its rectangle. It tells its parent what happens
// with the handheld's command, notify, owner-draw and colour messages.

#include "platform/gfx/Font.h"
#include "platform/ui/WindowBase.h"

#include <cstdint>
#include <string>

namespace kv::ui {

struct DialogItem;

struct ControlCreation {
    std::u16string className;
    std::u16string text;
    gfx::Rect rect; // in the parent's client coordinates
    std::uint32_t style = 0;
    std::uint32_t controlId = 0;
    std::uint32_t resource = 0; // an icon or bitmap static's image
};

class Control : public WindowBase {
public:
    Control() = default;
    // A control still alive leaves its parent quietly.
    ~Control() override;

    // Makes the control as the last child of `parent` (the bottom of its z-order).
    bool create(WindowBase& parent, const ControlCreation& creation);
    bool create(WindowBase& parent, const std::u16string& className, const std::u16string& text,
        const gfx::Rect& rect, std::uint32_t style, std::uint32_t controlId)
    {
        return create(parent, ControlCreation { className, text, rect, style, controlId });
    }

    std::uint32_t controlId() const { return controlId_; }
    // The resource number of its image (icon and bitmap statics); 0 for none.
    std::uint32_t resource() const { return resource_; }
    void setResource(std::uint32_t resource);
    const gfx::Rect& rect() const { return rect_; }
    // From (0, 0), without the window scroll bars it shows.
    gfx::Rect clientRect() const;
    // Its rectangle in its top-level window's coordinates.
    gfx::Rect windowRect() const;
    bool move(const gfx::Rect& rect, bool repaint = true);
    // Replaces the style bits other than visible and disabled, which show() and enable() own.
    void setStyle(std::uint32_t style);
    bool hasFocus() const;
    bool setFocus();
    // The font text is drawn with; a null font draws with the system's.
    void setFont(const gfx::Font& font);
    const gfx::Font& font() const { return font_; }
    // Takes the place of `old` (subclassing a control of a dialog): its parent, its place in the
    // z-order and Tab order, id, class, text, rectangle, style, font and focus. The old object lets
    // go of its control without a word and may be dropped. False when this one is already alive.
    bool replace(Control& old);
    // Its place among its parent's children, 0 being the top of the z-order (Tab order follows).
    std::size_t zPosition() const;
    // Moves it to that place (the bottom when beyond); the place it had. A drop-down list opens
    // over its neighbours so.
    std::size_t setZPosition(std::size_t position);
    // A dialog is laid out again from a template: the item's text or image applies again.
    virtual void refreshFromTemplate(const DialogItem&) { }

    Window* topLevel() override;
    bool setText(const std::u16string& text) override;
    bool enable(bool enabled) override;
    bool show(std::uint32_t command) override;
    bool post(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) override;
    std::uint32_t send(std::uint32_t message, std::uint32_t wParam = 0, std::uint32_t lParam = 0) override;
    bool setTimer(std::uint32_t timerId, std::uint32_t milliseconds) override;
    bool killTimer(std::uint32_t timerId) override;
    bool invalidate(bool erase = true) override;
    bool destroyWindow() override;

    // How the top-level window treats it: does a tap on it reach it (labels let taps through), is
    // it given the focus by a tap or Tab, and which dialog keys (Enter, the cancel key) it takes
    // itself instead of the dialog.
    virtual bool acceptsStylus() const { return true; }
    virtual bool takesFocus() const { return false; }
    virtual bool wantsKey(std::uint32_t) const { return false; }

    // Paints into a context whose origin is the control's top-left and whose clip is its rectangle.
    void paintInto(gfx::DeviceContext& context);

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;
    void describe(ipc::TreeNode& node) const override;

protected:
    // A command to the parent with this control's id and the code.
    void notifyParent(std::uint32_t code);
    // A notify record to the parent, its header filled in here; the parent's answer.
    std::uint32_t notifyParent(NotifyHeader& header);
    // Asks the parent for colours with colorStatic, colorButton or colorEdit; the brush to fill the
    // background with (the system's when the parent gives none).
    gfx::Brush requestColor(std::uint32_t message, gfx::DeviceContext& context);
    // Asks the parent to draw this control; true when it did.
    bool requestDraw(DrawItemRequest& request);
    // The font has changed: a control whose size follows its font fits itself again.
    virtual void onFontChanged() { }
    // The item state of owner drawing: disabled, focus.
    std::uint32_t drawState() const;
    // Asks for one repaint however many changes come before it (a list filled row by row), and
    // none while the set-redraw message has switched redrawing off.
    void repaintOnce();

private:
    friend class WindowBase;
    friend class Window;
    // Leaves the parent and this process's tables; no handler runs.
    void detach();

    std::uint32_t controlId_ = 0;
    gfx::Rect rect_;
    gfx::Font font_;
    std::uint32_t resource_ = 0;
    bool repaintPending_ = false;
    bool redraw_ = true;
};

} // namespace kv::ui
