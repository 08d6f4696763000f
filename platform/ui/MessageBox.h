#pragma once

// The handheld's message box: a dialog with a caption strip, the text exactly as given, an icon
// when the style names one, and the buttons the style asks for (OK, OK/Cancel, Yes/No,
// Yes/No/Cancel). It is a real top-level window of class "Dialog", modal over its owner and above
// it when the owner is top-most. It is centred on the screen, and again when the screen turns. Enter presses
// the default button; the cancel key gives Cancel when there is one, OK when OK is the only button, and
// nothing otherwise.

#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

namespace kv::ui {

// The pieces of a message box's template, made before the dialog that reads them.
struct MessageBoxLayout {
    std::u16string message;
    std::vector<std::u16string> labels;
    std::vector<DialogItem> items;
    DialogTemplate layout;
};

class MessageBox : private MessageBoxLayout, public Dialog {
public:
    MessageBox(std::u16string_view text, std::u16string_view caption, std::uint32_t type);

    // Runs it modally over `owner`: the id of the button pressed, or 0 when it could not be shown.
    int run(WindowId owner);

protected:
    bool onInitDialog() override;
    void onCommand(std::uint32_t id, std::uint32_t code, WindowId from) override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    bool handleDialogKey(std::uint32_t key) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;

private:
    static MessageBoxLayout layoutFor(
        std::u16string_view text, std::u16string_view caption, std::uint32_t type);
    void layOut();
    bool hasButton(int id) const;
    int captionHeight() const;

    std::u16string caption_;
    std::uint32_t type_;
};

// Shows a message box over `owner` (0: none) and waits for the answer: idOk, idCancel, idYes or
// idNo; 0 when it could not be shown.
int messageBox(WindowId owner, std::u16string_view text, std::u16string_view caption, std::uint32_t type);

} // namespace kv::ui
