/*
 * Draws a two-button call panel by hand and turns stylus taps into callbacks. Heading, button
 * texts and actions are fixed at construction; showCall puts in the number and name and asks for a
 * repaint, which lays everything out again from the client area and the caption height. Painting
 * and hit testing both take the buttons from buttonArea, so what is drawn and what can be tapped
 * stay the same. The window has to be created before a call is shown in it.
 */
#include "emulator/rom/phone/CallWindow.h"

#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

namespace kv::rom {

namespace {
    constexpr gfx::ColorRef background = 0x00402010; // deep blue, as 0x00BBGGRR
    constexpr gfx::ColorRef textColor = 0x00FFFFFF;
    constexpr gfx::ColorRef answerColor = 0x00308030;
    constexpr gfx::ColorRef endColor = 0x002020B0;

    // Sizes follow the caption height, which the device scales with its dots per inch.
    int unit()
    {
        return ui::systemMetric(ui::metric::captionHeight);
    }

    void drawCentred(
        gfx::DeviceContext& context, std::u16string_view text, gfx::Rect area, int height, bool bold)
    {
        context.selectFont(gfx::Font::create({ u"Tahoma", -height, bold ? 700 : 400 }));
        context.setTextColor(textColor);
        // Transparent, so that the text does not paint a box of its own over the button colours.
        context.setBackgroundMode(gfx::BackgroundMode::Transparent);
        context.drawText(text, area,
            gfx::text::Center | gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
    }
} // namespace

CallWindow::CallWindow(std::u16string heading, std::u16string leftButton, std::u16string rightButton,
    Action onLeft, Action onRight)
    : heading_(std::move(heading))
    , leftButton_(std::move(leftButton))
    , rightButton_(std::move(rightButton))
    , onLeft_(std::move(onLeft))
    , onRight_(std::move(onRight))
{
}

// Across the screen, above the bottom strip the menu bar takes.
gfx::Rect CallWindow::placement()
{
    const int width = ui::systemMetric(ui::metric::screenWidth);
    const int height = ui::systemMetric(ui::metric::screenHeight);
    // Six caption heights tall: on a screen 320 high with a caption of 26 it runs from 138 to 294,
    // and the last 26 stay free.
    return { 0, height - unit() * 7, width, height - unit() };
}

bool CallWindow::create(const std::u16string& title)
{
    return Window::create({ u"Dialog", title, 0, 0, placement(), 0 });
}

void CallWindow::showCall(const std::u16string& number, const std::u16string& name)
{
    number_ = number;
    name_ = name;
    show(ui::showNormal);
    invalidate();
}

void CallWindow::hideCall()
{
    show(ui::showHide);
}

// With a client width of 240 and a unit of 26 the gap is 6 and the middle 120: the left button
// spans 6 to 117, the right one 123 to 234, and both start 39 above the bottom and end 6 above it.
gfx::Rect CallWindow::buttonArea(bool left) const
{
    const gfx::Rect client = clientRect();
    const int gap = unit() / 4;
    const int top = client.bottom - unit() * 3 / 2;
    const int middle = client.width() / 2;
    return left ? gfx::Rect { gap, top, middle - gap / 2, client.bottom - gap }
                : gfx::Rect { middle + gap / 2, top, client.right - gap, client.bottom - gap };
}

void CallWindow::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Rect client = clientRect();
    context.fillRect(client, gfx::Brush::solid(background));
    const int line = unit();
    drawCentred(context, heading_, { 0, line / 4, client.right, line / 4 + line }, line * 2 / 3, true);
    // A caller without a name has the number on this large line, and the smaller line below is
    // then left out so that it does not appear twice.
    drawCentred(context, name_.empty() ? number_ : name_, { 0, line * 5 / 4, client.right, line * 9 / 4 },
        line * 3 / 4, true);
    if (!name_.empty())
        drawCentred(context, number_, { 0, line * 9 / 4, client.right, line * 13 / 4 }, line * 2 / 3, false);
    context.fillRect(buttonArea(true), gfx::Brush::solid(answerColor));
    context.fillRect(buttonArea(false), gfx::Brush::solid(endColor));
    drawCentred(context, leftButton_, buttonArea(true), line * 2 / 3, true);
    drawCentred(context, rightButton_, buttonArea(false), line * 2 / 3, true);
}

void CallWindow::onStylusUp(int x, int y)
{
    // Only the place where the stylus lifts counts. An empty action is checked before the call,
    // because calling an empty std::function throws.
    if (buttonArea(true).contains({ x, y }) && onLeft_)
        onLeft_();
    else if (buttonArea(false).contains({ x, y }) && onRight_)
        onRight_();
}

} // namespace kv::rom
