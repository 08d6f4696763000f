/*
 * Builds a bottom-of-screen bar from a tool-bar resource and turns taps on its buttons into
 * command messages for the owner window. create sets the sizes, images, window and font in that
 * order, then adds the buttons, each relying on what came before. buttons_ owns the buttons in bar
 * order, and layoutButtons must run after an insertion or a width change because positions are not
 * worked out elsewhere. A tap goes from the button's stylus handlers to CommandBar::clicked, which
 * posts to the owner. Callers address buttons by command, looked up in button().
 */
#include "platform/ui/CommandBar.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

void CommandBarButton::setPressed(bool pressed)
{
    pressed_ = pressed;
    invalidate();
}

bool CommandBarButton::acceptsStylus() const
{
    // A spacer, with image -1 and no text, lets the stylus pass; giving it a text makes it answer
    // true here, though it stays disabled until enabled.
    return image_ >= 0 || !text().empty();
}

void CommandBarButton::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect area = clientRect();
    // pressed_ is set by the program and lasts; held_ lasts only while the stylus is down. Either
    // one gives the highlighted look.
    const bool down = pressed_ || held_;
    context.fillRect(area, gfx::Brush::solid(systemColor(down ? sysColor::highlight : sysColor::buttonFace)));
    // A button given a text shows it instead of its image.
    if (image_ >= 0 && text().empty()) {
        const gfx::Size size = bar_.bitmapSize();
        // Centred by halving the spare room: a 16-pixel image in a 40-pixel button starts at 12.
        bar_.images().draw(
            context, image_, { (area.width() - size.width) / 2, (area.height() - size.height) / 2 }, size);
        return;
    }
    if (font())
        context.selectFont(font());
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(systemColor(!isEnabled() ? sysColor::grayText
            : down                                ? sysColor::highlightText
                                                  : sysColor::buttonText));
    gfx::Rect textArea = area;
    context.drawText(text(), textArea,
        gfx::text::Center | gfx::text::VerticalCenter | gfx::text::SingleLine | gfx::text::NoPrefix);
}

void CommandBarButton::onStylusDown(int, int)
{
    held_ = true;
    invalidate();
}

void CommandBarButton::onStylusUp(int x, int y)
{
    // Sliding off before lifting cancels the tap, and a lift without a press here counts for
    // nothing.
    const bool clicked = held_ && clientRect().contains({ x, y });
    held_ = false;
    invalidate();
    if (clicked)
        bar_.clicked(command());
}

void CommandBarButton::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    // Reports the program's pressed state, not a passing touch.
    node.checked = pressed_ ? checked : unchecked;
}

bool CommandBar::create(Window& owner, ResourceId toolBar, const ResourceTable& table)
{
    const ToolBarResource* resource = findToolBar(toolBar, table);
    // Checked before anything is changed, so a missing tool bar or a second create leaves the bar
    // as it was.
    if (!resource || alive())
        return false;
    bitmapSize_ = { resource->buttonWidth, resource->buttonHeight };
    images_ = ImageList(bitmapSize_, std::nullopt);
    images_.addStrip(loadBitmap(toolBar, table));
    const int edge = systemMetric(metric::edgeHeight);
    // The edges are taken off here and added again by barHeight, so the bar comes out exactly
    // menuHeight tall: 26 with edges of 1 gives buttons of 24. It must precede the window's
    // rectangle, which uses barHeight.
    buttonSize_ = { systemMetric(metric::menuHeight), systemMetric(metric::menuHeight) - 2 * edge };
    ownerWindow_ = owner.id();
    const gfx::Rect screen = screenRect();
    const WindowCreation creation { std::u16string(commandBarClass), u"", style::popup, 0,
        gfx::Rect { 0, screen.bottom - barHeight(), screen.right, screen.bottom }, owner.id() };
    if (!Window::create(creation))
        return false;
    // Button texts in bold Tahoma of 11 pixels at 96 dpi, in proportion to the bar.
    font_ = gfx::Font::create(
        gfx::FontDescription { u"Tahoma", -(systemMetric(metric::menuHeight) * 11 / 26), 700, false, {}, 0 });
    // Counts buttons, not resource entries, since separators have no picture in the strip:
    // command, separator, command use images 0 and 1. A command beyond the last image gets -1.
    int image = 0;
    for (std::uint16_t command : resource->commands) {
        if (command == toolBarSeparator)
            continue;
        addButton(buttons_.size(), command, image < images_.count() ? image : -1, true);
        ++image;
    }
    layoutButtons();
    return true;
}

bool CommandBar::addButton(std::size_t index, std::uint16_t command, int image, bool enabled)
{
    auto made = std::make_unique<CommandBarButton>(*this, image);
    const std::uint32_t styleBits = style::visible | (enabled ? 0 : style::disabled);
    // If the control is refused, made deletes it on return and buttons_ is unchanged.
    if (!made->create(
            *this, ControlCreation { std::u16string(commandBarButtonClass), u"", {}, styleBits, command }))
        return false;
    made->setFont(font_);
    // An index past the end appends: 9 with four buttons becomes 4. The same place serves the
    // window tree and buttons_, keeping the two orders alike.
    const std::size_t at = std::min(index, buttons_.size());
    // The window tree and the Tab order list the buttons in their order on the bar.
    made->setZPosition(at);
    buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    return true;
}

int CommandBar::barHeight() const
{
    return buttonSize_.height + 2 * systemMetric(metric::edgeHeight);
}

void CommandBar::layoutButtons()
{
    int x = systemMetric(metric::edgeWidth);
    const int top = systemMetric(metric::edgeHeight);
    // Each button begins where the one before ends. With an edge of 2 and widths 26, 60 and 26
    // they start at 2, 28 and 88.
    for (const auto& button : buttons_) {
        const int width = button->ownWidth().value_or(buttonSize_.width);
        button->move(gfx::Rect::fromSize(x, top, width, buttonSize_.height));
        x += width;
    }
}

void CommandBar::placeAtBottom()
{
    // The screen is read afresh on each call, so this also serves after a rotation or a change of
    // bar height.
    const gfx::Rect screen = screenRect();
    move(gfx::Rect { 0, screen.bottom - barHeight(), screen.right, screen.bottom });
    layoutButtons();
    invalidate();
}

CommandBarButton* CommandBar::button(std::uint16_t command) const
{
    // The first match wins, and a command not on the bar gives null, which the callers below turn
    // into false.
    for (const auto& button : buttons_)
        if (button->command() == command)
            return button.get();
    return nullptr;
}

bool CommandBar::insertSpacer(std::size_t index, std::uint16_t command, int width)
{
    if (!addButton(index, command, -1, false))
        return false;
    // The new button is found again by its command, so the command must not already be on the bar.
    button(command)->setOwnWidth(width);
    layoutButtons();
    return true;
}

bool CommandBar::setButtonText(std::uint16_t command, const std::u16string& text)
{
    CommandBarButton* found = button(command);
    // Text does not affect the layout; a wider button needs setButtonWidth.
    return found && found->setText(text);
}

bool CommandBar::setButtonWidth(std::uint16_t command, int width)
{
    CommandBarButton* found = button(command);
    if (!found)
        return false;
    // A negative width counts as 0, which gives the button no room and moves the next one into its
    // place.
    found->setOwnWidth(std::max(0, width));
    layoutButtons();
    return true;
}

void CommandBar::setButtonSize(gfx::Size size)
{
    // create assigns its own button size, so a different one has to be set after it.
    buttonSize_ = size;
    if (alive())
        placeAtBottom();
}

void CommandBar::setBitmapSize(gfx::Size size)
{
    // Changes only the size images are drawn at; images_ stays as it was built.
    bitmapSize_ = size;
    invalidate();
}

bool CommandBar::setPressed(std::uint16_t command, bool pressed)
{
    CommandBarButton* found = button(command);
    if (!found)
        return false;
    found->setPressed(pressed);
    return true;
}

bool CommandBar::isPressed(std::uint16_t command) const
{
    const CommandBarButton* found = button(command);
    return found && found->pressed();
}

bool CommandBar::setEnabled(std::uint16_t command, bool enabled)
{
    CommandBarButton* found = button(command);
    // True also when the button was already in that state; false for an unknown command.
    return found && found->enable(enabled);
}

void CommandBar::clicked(std::uint16_t command)
{
    // Posted, not sent, so the button's stylus handler has returned before the owner acts on the
    // command, even if that means destroying the bar.
    postMessage(ownerWindow_, message::command, command, 0);
}

void CommandBar::onSettingChange(std::uint32_t, std::uint32_t)
{
    // The screen may have turned: the bar follows its bottom edge.
    placeAtBottom();
}

void CommandBar::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect area = clientRect();
    context.fillRect(area, gfx::Brush::solid(systemColor(sysColor::buttonFace)));
    context.fillRect(
        gfx::Rect { area.left, area.top, area.right, area.top + systemMetric(metric::borderHeight) },
        gfx::Brush::solid(systemColor(sysColor::windowFrame)));
}

} // namespace kv::ui
