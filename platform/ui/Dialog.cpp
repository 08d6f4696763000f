/*
 * Builds a window and its controls from a template and runs it modally or modelessly. Both ways go
 * through build(), which creates the window hidden, adds the controls and sends the init message;
 * exec() then disables the owner and runs a nested loop, while createModeless() returns to the
 * caller. endDialog() stores the result and, for a modal dialog, stops the loop, leaving exec() to
 * restore the owner and destroy the window. Enter and Escape become command messages, and
 * onCommand() turns those for OK and Cancel into onOK() and onCancel().
 */
#include "platform/ui/Dialog.h"

#include "platform/gfx/Screen.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePayload.h"
#include "platform/ui/WindowRegistry.h"

#include <algorithm>

namespace kv::ui {

namespace {
    // Enables or disables a window of this process or another; true when its state changed.
    bool changeEnabled(WindowId window, bool enabled)
    {
        if (auto* local = dynamic_cast<Window*>(WindowRegistry::instance().find(window))) {
            // False for a window already in the wanted state lets exec() re-enable just an owner
            // it disabled itself; one that was disabled beforehand stays so.
            if (local->isEnabled() == enabled)
                return false;
            return local->enable(enabled);
        }
        const auto info = windowInfo(window);
        if (!info || ((info->style & style::disabled) == 0) == enabled)
            return false;
        const std::uint32_t style = enabled ? info->style & ~style::disabled : info->style | style::disabled;
        setWindowLong(window, windowLong::style, style);
        return lastError() == ipc::errorSuccess;
    }

    bool isPushButton(const Control& control)
    {
        // The kind bits mean something only for the button class: the value 1 is a default push
        // button here but centred text on a static, so the class name is checked too.
        const std::uint32_t kind = control.style() & style::buttonKindMask;
        return kernel::detail::equalsIgnoringCase(control.className(), controlClass::button)
            && (kind == style::pushButton || kind == style::defaultPushButton);
    }

    // Searches depth first, a child before its own children, and returns the first match.
    const Control* defaultPushButton(const WindowBase& parent)
    {
        for (const Control* child : parent.children()) {
            if (isPushButton(*child) && (child->style() & style::buttonKindMask) == style::defaultPushButton)
                return child;
            if (const Control* below = defaultPushButton(*child))
                return below;
        }
        return nullptr;
    }
} // namespace

// The template is held by reference, not copied, so it must outlive the dialog; each build() reads
// it again.
Dialog::Dialog(const DialogTemplate& layout)
    : layout_(layout)
{
}

Dialog::~Dialog() = default;

gfx::Rect Dialog::placement(WindowId owner) const
{
    gfx::Rect rect = units_.toPixels(layout_.rect);
    if (layout_.style & style::dialogCenter) {
        // Centring ignores the template's position: a 200 by 100 dialog on a 240 by 320 screen
        // lands at (20, 110).
        const gfx::Rect screen = screenRect();
        return gfx::Rect::fromSize((screen.width() - rect.width()) / 2, (screen.height() - rect.height()) / 2,
            rect.width(), rect.height());
    }
    // Otherwise the template's position counts from the owner's top-left, as on the handheld.
    if (owner != 0)
        if (const auto info = windowInfo(owner))
            rect = rect.offset(info->rect.left, info->rect.top);
    return rect;
}

bool Dialog::build(WindowId owner)
{
    adoptDeviceScreen();
    const auto screen = gfx::Screen::current();
    // The order matters: the units are measured from the font, and placement() and the controls'
    // rectangles need the units. Without a screen, 96 dpi is assumed.
    font_ = DialogUnits::fontOf(layout_.font, screen ? screen->caps().dpiY : 96);
    units_ = DialogUnits::forFont(font_);
    // The visible bit is held back so that nothing shows before the controls exist and
    // onInitDialog() has run; the callers show the window.
    const WindowCreation creation { u"Dialog", std::u16string(layout_.caption),
        layout_.style & ~style::visible, layout_.exStyle, placement(owner), owner };
    if (!create(creation))
        return false;
    for (const DialogItem& item : layout_.items) {
        std::unique_ptr<Control> control = ControlClasses::make(item.className);
        // A template naming a class nobody knows makes no dialog, as on the handheld.
        if (!control
            || !control->create(*this,
                { std::u16string(item.className), std::u16string(item.text), units_.toPixels(item.rect),
                    item.style, item.id, item.resource })) {
            destroyWindow();
            return false;
        }
        control->setFont(font_);
        controls_.push_back(std::move(control));
    }
    handleMessage(message::initDialog, 0, 0);
    // onInitDialog() may already have ended the dialog, so success is judged by whether the window
    // still lives.
    return alive();
}

int Dialog::exec(WindowId owner)
{
    if (alive())
        return -1;
    // Set before build(), so that endDialog() called from onInitDialog() records a result instead
    // of destroying the window as it would for a modeless dialog.
    modal_ = true;
    result_.reset();
    if (!build(owner)) {
        modal_ = false;
        return -1;
    }
    const bool ownerDisabled = owner != 0 && changeEnabled(owner, false);
    // A result given during initialisation skips showing and looping altogether.
    if (alive() && !result_) {
        show(ui::show);
        setForegroundWindow(id());
        MessageLoop loop;
        // The loop lives on this stack frame, so the pointer is cleared as soon as it returns;
        // endDialog() and windowEnded() test it before use.
        loop_ = &loop;
        loop.runNested();
        loop_ = nullptr;
    }
    // The owner comes back before the dialog goes, so that activation can return to it.
    if (ownerDisabled)
        changeEnabled(owner, true);
    destroyWindow();
    if (owner != 0)
        setForegroundWindow(owner);
    modal_ = false;
    // The answer comes from what endDialog() stored, not from the loop, so a quit or a lost window
    // leaves it empty and gives -1.
    return result_.value_or(-1);
}

bool Dialog::createModeless(WindowId owner)
{
    if (alive())
        return false;
    modal_ = false;
    result_.reset();
    if (!build(owner))
        return false;
    if (layout_.style & style::visible)
        show(ui::show);
    return alive();
}

void Dialog::endDialog(int result)
{
    result_ = result;
    if (!modal_) {
        destroyWindow();
        return;
    }
    // No loop exists yet while the dialog is being built; the stored result is then enough for
    // exec().
    if (loop_)
        loop_->done(result);
}

void Dialog::windowEnded()
{
    // A modal dialog whose window went without endDialog ends its loop all the same.
    if (loop_ && !loop_->finished())
        loop_->done(-1);
}

bool Dialog::relayout(const DialogTemplate& layout)
{
    if (!alive())
        return false;
    const auto labels = std::count_if(
        layout.items.begin(), layout.items.end(), [](const DialogItem& item) { return item.id == idStatic; });
    if (labels > 1)
        return false;
    // All controls are looked up before the first one moves, so a missing id leaves the layout
    // untouched.
    std::vector<std::pair<Control*, const DialogItem*>> moves;
    for (const DialogItem& item : layout.items) {
        Control* control = findControl(item.id);
        if (!control)
            return false;
        moves.emplace_back(control, &item);
    }
    for (const auto& [control, item] : moves) {
        // Pixels come from the units of the font the dialog was built with; the new template's
        // font and own rectangle are not used. Repainting is held back for the single invalidate()
        // below.
        control->move(units_.toPixels(item->rect), false);
        control->refreshFromTemplate(*item);
    }
    invalidate();
    return true;
}

bool Dialog::bindControl(std::uint32_t controlId, Control& replacement)
{
    Control* old = findControl(controlId);
    if (!old || !replacement.replace(*old))
        return false;
    // Runs after replace() has taken over the old control's place, and frees the old object, so
    // earlier pointers to it become invalid. The replacement stays owned by the caller.
    std::erase_if(controls_, [old](const std::unique_ptr<Control>& control) { return control.get() == old; });
    return true;
}

bool Dialog::setFocusTo(std::uint32_t controlId)
{
    Control* control = findControl(controlId);
    if (!control)
        return false;
    setFocus(control);
    return true;
}

std::uint32_t Dialog::defaultCommand() const
{
    // A focused push button wins over the template's default one; with neither, Enter means OK.
    if (focus() && isPushButton(*focus()))
        return focus()->controlId();
    const Control* button = defaultPushButton(*this);
    return button ? button->controlId() : static_cast<std::uint32_t>(idOk);
}

bool Dialog::handleDialogKey(std::uint32_t key)
{
    if (key == key::enter) {
        const std::uint32_t command = defaultCommand();
        const Control* button = findControl(command);
        // A disabled button swallows Enter without a command. An id with no control still sends
        // one, so a dialog without an OK button can be confirmed.
        if (!button || button->isEnabled())
            handleMessage(message::command, makeLong(static_cast<int>(command), notification::clicked),
                button ? button->id() : 0);
        return true;
    }
    if (key == key::escape) {
        // Sent without looking for a Cancel button, so Escape works even where there is none or it
        // is disabled.
        handleMessage(message::command, makeLong(idCancel, notification::clicked), 0);
        return true;
    }
    return Window::handleDialogKey(key);
}

void Dialog::onCommand(std::uint32_t id, std::uint32_t code, WindowId)
{
    // Other codes are dropped, so an edit that happens to have id 1 does not trigger onOK() when
    // its text changes.
    if (code != notification::clicked)
        return;
    if (id == static_cast<std::uint32_t>(idOk))
        onOK();
    else if (id == static_cast<std::uint32_t>(idCancel))
        onCancel();
}

void Dialog::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    ColorRequest request { &context, nullptr, {} };
    MessagePayload<ColorRequest> payload(request);
    // The dialog's own handler is asked for a brush first, and the default procedure fills in when
    // it gives none. The frame comes after the fill, which would otherwise cover it.
    handleMessage(message::colorDialog, payload.key(), id());
    if (!request.brush)
        defaultProcedure(message::colorDialog, payload.key(), id());
    context.fillRect(update, request.brush);
    // A framed dialog (border or modal frame) stands out from what lies beneath.
    if (style() & (style::border | style::dialogModalFrame))
        context.frameRect(clientRect(), gfx::Brush::solid(gfx::rgb(0, 0, 0)));
}

std::uint32_t Dialog::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (message == message::initDialog) {
        // Focus goes to the first Tab stop only if the handler returned true, the window survived
        // it and nothing has the focus yet.
        if (onInitDialog() && alive() && !focus())
            setFocus(nextTabStop(nullptr, false));
        return 1;
    }
    return Window::handleMessage(message, wParam, lParam);
}

} // namespace kv::ui
