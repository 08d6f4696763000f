/*
 * Turns stylus, keyboard and message input into one path, click(), which updates the check state
 * by kind and then notifies the parent. The stylus handlers share two flags: tracking_ lasts from
 * stylus down until stylus up or disabling, while pressed_ is the look and follows whether the
 * stylus is inside. Outside onCreate, both the check state and the look change through setters
 * that repaint only on a real change. onPaint picks a painter by kind, or leaves an owner-drawn
 * button to the parent.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::ui {

namespace {
    const gfx::ColorRef black = gfx::rgb(0, 0, 0);
    const gfx::ColorRef grey = gfx::rgb(0x80, 0x80, 0x80);
    const gfx::ColorRef white = gfx::rgb(0xFF, 0xFF, 0xFF);
} // namespace

std::uint32_t Button::kind() const
{
    return style() & style::buttonKindMask;
}

bool Button::isCheckKind() const
{
    const std::uint32_t k = kind();
    return k == style::checkBox || k == style::autoCheckBox || k == style::threeState
        || k == style::autoThreeState;
}

bool Button::isRadioKind() const
{
    return kind() == style::radioButton || kind() == style::autoRadioButton;
}

bool Button::acceptsStylus() const
{
    return kind() != style::groupBox;
}

bool Button::takesFocus() const
{
    return kind() != style::groupBox;
}

void Button::setCheck(std::uint32_t state)
{
    if (state > indeterminate || state == check_)
        return;
    check_ = state;
    invalidate();
}

void Button::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    invalidate();
}

// In a run A (group style), B, C, D (group style), a click on C covers A to C and unchecks A and
// B. The cast skips controls in the run that are not buttons. Siblings change through setCheck, so
// the parent gets no click notification for them.
void Button::uncheckGroupSiblings()
{
    if (!parent())
        return;
    const auto& siblings = parent()->children();
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return;
    // The group runs from the control with the group style at or before this one up to the next.
    auto first = self;
    while (first != siblings.begin() && !((*first)->style() & style::group))
        --first;
    // Starting past this button keeps its own group style from ending the run at once.
    auto last = self + 1;
    while (last != siblings.end() && !((*last)->style() & style::group))
        ++last;
    for (auto sibling = first; sibling != last; ++sibling)
        if (auto* radio = dynamic_cast<Button*>(*sibling); radio && radio != this && radio->isRadioKind())
            radio->setCheck(unchecked);
}

void Button::click()
{
    switch (kind()) {
    case style::autoCheckBox:
        // An indeterminate box becomes checked, as does an unchecked one.
        setCheck(check_ == checked ? unchecked : checked);
        break;
    case style::autoThreeState:
        setCheck((check_ + 1) % 3);
        break;
    case style::autoRadioButton:
        setCheck(checked);
        uncheckGroupSiblings();
        break;
    // Other kinds, the non-automatic check and radio ones included, keep their state and only send
    // the notification.
    default:
        break;
    }
    notifyParent(notification::clicked);
}

void Button::refreshFromTemplate(const DialogItem& item)
{
    setText(std::u16string(item.text));
}

void Button::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    // Other kinds leave node.checked untouched here.
    if (isCheckKind() || isRadioKind())
        node.checked = static_cast<std::int32_t>(check_);
    node.value = pressed_ ? 1 : 0;
}

void Button::onStylusDown(int, int)
{
    tracking_ = true;
    setPressed(true);
}

// Sliding off lifts the button but tracking_ stays set, so sliding back on presses it again.
void Button::onStylusMove(int x, int y)
{
    if (tracking_)
        setPressed(clientRect().contains({ x, y }));
}

void Button::onStylusUp(int x, int y)
{
    // Decided before tracking_ is cleared. click() comes last, so the parent is notified by a
    // button that is already released.
    const bool clicked = tracking_ && clientRect().contains({ x, y });
    tracking_ = false;
    setPressed(false);
    if (clicked)
        click();
}

void Button::onCreate()
{
    check_ = unchecked;
    pressed_ = false;
    tracking_ = false;
}

void Button::onEnable(bool enabled)
{
    // A button disabled under the stylus lets go of the press; no click follows.
    if (enabled)
        return;
    // With tracking_ cleared, a stylus up that still comes finds nothing to click.
    tracking_ = false;
    setPressed(false);
}

void Button::onKeyUp(std::uint32_t key)
{
    // The space key acts on release and does not show the pressed look.
    if (key == key::space)
        click();
}

std::uint32_t Button::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::getCheck:
        return check_;
    case message::setCheck:
        setCheck(wParam);
        return 0;
    case message::click:
        click();
        return 0;
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void Button::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect area = clientRect();
    // Owner drawing returns before a font is selected or a colour asked for; the parent gets the
    // pressed look as the selected bit.
    if (kind() == style::ownerDrawButton) {
        DrawItemRequest request;
        request.controlType = ownerDraw::button;
        request.action = ownerDraw::drawEntire;
        request.state = drawState() | (pressed_ ? ownerDraw::selected : 0);
        request.context = &context;
        request.rect = area;
        requestDraw(request);
        return;
    }
    if (font())
        context.selectFont(font());
    if (kind() == style::groupBox)
        paintGroupBox(context, area);
    else if (isCheckKind() || isRadioKind())
        paintCheckOrRadio(context, area);
    else
        paintPushButton(context, area);
}

void Button::paintPushButton(gfx::DeviceContext& context, const gfx::Rect& area)
{
    const gfx::Brush face = requestColor(message::colorButton, context);
    context.fillRect(area, pressed_ ? gfx::Brush::solid(black) : face);
    context.frameRect(area, gfx::Brush::solid(black));
    if (kind() == style::defaultPushButton)
        context.frameRect(gfx::Rect { area.left + 1, area.top + 1, area.right - 1, area.bottom - 1 },
            gfx::Brush::solid(black));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    // Disabled wins over pressed. Otherwise a pressed button shows white on its black fill, and a
    // released one keeps the text colour the context holds after the colour request.
    context.setTextColor(!isEnabled() ? grey : pressed_ ? white : context.textColor());
    gfx::Rect textArea = area;
    context.drawText(text(), textArea, gfx::text::Center | gfx::text::VerticalCenter | gfx::text::SingleLine);
    if (hasFocus() && !pressed_)
        context.frameRect(gfx::Rect { area.left + 3, area.top + 3, area.right - 3, area.bottom - 3 },
            gfx::Brush::solid(grey));
}

void Button::paintCheckOrRadio(gfx::DeviceContext& context, const gfx::Rect& area)
{
    const gfx::Brush background = requestColor(message::colorStatic, context);
    context.fillRect(area, background);
    // The mark is 2 pixels smaller than the text height and at least 8, but never taller than the
    // control. With text 16 high in a 20-pixel control, box is 14, its top is 3, a radio circle
    // has radius 6 and its dot 3, and the text starts at 21.
    const int box = std::min(area.height(), std::max(8, context.textMetrics().height - 2));
    const gfx::Rect mark = gfx::Rect::fromSize(0, (area.height() - box) / 2, box, box);
    const gfx::ColorRef ink = isEnabled() ? black : grey;
    if (isRadioKind()) {
        const int radius = box / 2 - 1;
        const gfx::Point centre { mark.left + box / 2, mark.top + box / 2 };
        drawCircle(context, centre, radius, white, true);
        drawCircle(context, centre, radius, ink, false);
        if (check_ == checked)
            drawCircle(context, centre, std::max(1, radius / 2), ink, true);
    } else {
        drawCheckBox(context, mark, check_, ink);
    }
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    if (!isEnabled())
        context.setTextColor(grey);
    gfx::Rect textArea { mark.right + box / 2, 0, area.right, area.bottom };
    context.drawText(text(), textArea, gfx::text::Left | gfx::text::VerticalCenter | gfx::text::SingleLine);
    if (hasFocus())
        context.frameRect(textArea, gfx::Brush::solid(grey));
}

void Button::paintGroupBox(gfx::DeviceContext& context, const gfx::Rect& area)
{
    // The frame's top edge runs through the middle of the caption's line: 8 pixels down for text
    // 16 high.
    const int lineY = context.textMetrics().height / 2;
    context.frameRect(
        gfx::Rect { area.left, area.top + lineY, area.right, area.bottom }, gfx::Brush::solid(grey));
    if (text().empty())
        return;
    const gfx::Brush background = requestColor(message::colorStatic, context);
    const gfx::Size size = context.measureText(text());
    // Filling this rectangle breaks the frame line behind the caption; the 4 extra pixels, with
    // the text centred, leave 2 on each side.
    gfx::Rect label = gfx::Rect::fromSize(6, 0, size.width + 4, size.height);
    context.fillRect(label, background);
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.drawText(text(), label, gfx::text::Center | gfx::text::SingleLine);
}

} // namespace kv::ui
