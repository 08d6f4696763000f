#pragma once

// The menu bar of a full-screen dialog, built from a tool-bar resource: a top-level window of class
// "menu_worker" along the bottom of the screen, owned by the dialog, with one button per command of
// the tool bar. The buttons are controls of the bar whose control id is their command: a button
// shows its text once it is given one, else its image (the tool bar's bitmap strip, in order), may
// be pressed (shown held
// down, reported checked) or disabled, and a tap on an enabled one posts the dialog a command with
// its id. A spacer is a disabled button without image or text given a width, which pushes the
// buttons after it to the right.

#include "platform/ui/Control.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::ui {

inline constexpr std::u16string_view commandBarClass = u"menu_worker";
inline constexpr std::u16string_view commandBarButtonClass = u"ToolbarButton";

class CommandBar;

class CommandBarButton : public Control {
public:
    CommandBarButton(CommandBar& bar, int image)
        : bar_(bar)
        , image_(image)
    {
    }

    std::uint16_t command() const { return static_cast<std::uint16_t>(controlId()); }
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed);
    std::optional<int> ownWidth() const { return width_; }
    void setOwnWidth(int width) { width_ = width; }

    bool acceptsStylus() const override;
    void describe(ipc::TreeNode& node) const override;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusUp(int x, int y) override;

private:
    CommandBar& bar_;
    int image_;
    std::optional<int> width_;
    bool pressed_ = false;
    bool held_ = false;
};

class CommandBar : public Window {
public:
    // Made below `owner`, as wide as the screen, hidden until shown; false when the tool bar is not
    // in the table or the window is refused.
    bool create(Window& owner, ResourceId toolBar, const ResourceTable& table = programResources());

    // The bar's height: its buttons' height and an edge above and below.
    int barHeight() const;
    std::size_t buttonCount() const { return buttons_.size(); }

    // Inserts a spacer before the button at `index` (at the end when beyond).
    bool insertSpacer(std::size_t index, std::uint16_t command, int width);
    bool setButtonText(std::uint16_t command, const std::u16string& text);
    bool setButtonWidth(std::uint16_t command, int width);
    // Every button's size, and the size its image is drawn at.
    void setButtonSize(gfx::Size size);
    void setBitmapSize(gfx::Size size);
    gfx::Size bitmapSize() const { return bitmapSize_; }
    bool setPressed(std::uint16_t command, bool pressed);
    bool isPressed(std::uint16_t command) const;
    bool setEnabled(std::uint16_t command, bool enabled);
    CommandBarButton* button(std::uint16_t command) const;
    // Places the bar along the bottom of the screen, as wide as it is, and its buttons in a row.
    void placeAtBottom();

    const ImageList& images() const { return images_; }
    // A button was tapped: its command goes to the owner.
    void clicked(std::uint16_t command);

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;

private:
    bool addButton(std::size_t index, std::uint16_t command, int image, bool enabled);
    void layoutButtons();

    WindowId ownerWindow_ = 0;
    std::vector<std::unique_ptr<CommandBarButton>> buttons_;
    ImageList images_;
    gfx::Size buttonSize_;
    gfx::Size bitmapSize_;
    gfx::Font font_;
};

} // namespace kv::ui
