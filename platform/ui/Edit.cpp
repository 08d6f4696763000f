/*
 * Keeps a line of text, a caret index and the index of the first character in view, and paints
 * from those three. Typing and deleting go from onKeyDown and onChar through changeText, which may
 * refuse them, while setText replaces the text directly. After the caret moves or the widths
 * change, scrollToCaret brings the caret back into view. Measuring and painting both use
 * shownText, so a password's widths are those of its mask.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::ui {

namespace {
    constexpr int margin = 2;
} // namespace

bool Edit::isPassword() const
{
    return (style() & style::editPassword) != 0;
}

bool Edit::isReadOnly() const
{
    return (style() & style::editReadOnly) != 0;
}

std::u16string Edit::shownText() const
{
    return isPassword() ? std::u16string(text().size(), mask_) : text();
}

// Measures in a context of its own, so it works outside painting; 0 when the range is empty or no
// context can be made. A non-empty range must start inside the text, or substr throws.
int Edit::shownWidth(std::size_t from, std::size_t to) const
{
    if (to <= from)
        return 0;
    gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
    if (!context)
        return 0;
    if (font())
        context.selectFont(font());
    const std::u16string shown = shownText();
    return context.measureText(std::u16string_view(shown).substr(from, to - from)).width;
}

int Edit::innerWidth() const
{
    return std::max(0, rect().width() - 2 * margin);
}

// Scrolls no further than needed: with 7-pixel characters, 40 pixels of room and the caret at 10,
// firstVisible_ goes from 0 to 5, where 35 pixels fit. At worst it reaches the caret, which ends
// the loop even with no room at all.
void Edit::scrollToCaret()
{
    if (caret_ < firstVisible_)
        firstVisible_ = caret_;
    while (firstVisible_ < caret_ && shownWidth(firstVisible_, caret_) > innerWidth())
        ++firstVisible_;
}

bool Edit::changeText(std::u16string newText, std::size_t caret)
{
    if (newText.size() > limit_) {
        notifyParent(notification::editMaxText);
        return false;
    }
    // Without auto-scroll a single line takes only what fits.
    if (!(style() & style::editAutoHorizontalScroll) && newText.size() > text().size()) {
        // shownWidth measures the control's own text, so the new one is put in for the test and
        // taken out again before the parent hears of a refusal. Shortening skips the test, so text
        // that is already too wide can still be deleted.
        const std::u16string old = text_;
        text_ = newText;
        const bool fits = shownWidth(0, text_.size()) <= innerWidth();
        text_ = old;
        if (!fits) {
            notifyParent(notification::editMaxText);
            return false;
        }
    }
    text_ = std::move(newText);
    caret_ = std::min(caret, text_.size());
    scrollToCaret();
    invalidate();
    // The parent is told last, when text, caret and scroll position agree.
    notifyParent(notification::editUpdate);
    notifyParent(notification::editChange);
    return true;
}

void Edit::onCreate()
{
    limit_ = defaultLimit;
    caret_ = 0;
    firstVisible_ = 0;
}

bool Edit::setText(const std::u16string& newText)
{
    if (!alive())
        return false;
    // Set directly, so neither the limit nor the width test applies to text from the program.
    text_ = newText;
    caret_ = 0;
    firstVisible_ = 0;
    invalidate();
    notifyParent(notification::editUpdate);
    notifyParent(notification::editChange);
    return true;
}

void Edit::setLimit(std::size_t characters)
{
    // Text already longer than the limit stays; changeText applies it to the next edit.
    limit_ = characters == 0 ? defaultLimit : characters;
}

void Edit::setReadOnly(bool readOnly)
{
    setStyle(readOnly ? style() | style::editReadOnly : style() & ~style::editReadOnly);
}

void Edit::setPasswordChar(char16_t mask)
{
    // A zero mask shows the text itself, as on the handheld.
    setStyle(mask ? style() | style::editPassword : style() & ~style::editPassword);
    if (mask)
        mask_ = mask;
    // Mask and plain characters can differ in width, so the caret may have left the view.
    scrollToCaret();
}

void Edit::onChar(char16_t character)
{
    if (isReadOnly())
        return;
    // Backspace is itself a control character, so it must be handled ahead of the test that drops
    // those.
    if (character == key::back) {
        if (caret_ > 0) {
            std::u16string shorter = text();
            shorter.erase(caret_ - 1, 1);
            changeText(std::move(shorter), caret_ - 1);
        }
        return;
    }
    // Control characters (Enter, Tab, the cancel key) are the dialog's, not text.
    if (character < 0x20)
        return;
    if ((style() & style::editNumber) && (character < u'0' || character > u'9'))
        return;
    std::u16string longer = text();
    longer.insert(caret_, 1, character);
    changeText(std::move(longer), caret_ + 1);
}

void Edit::onKeyDown(std::uint32_t key)
{
    switch (key) {
    case key::back:
        onChar(static_cast<char16_t>(key::back));
        return;
    case key::left:
        caret_ = caret_ > 0 ? caret_ - 1 : 0;
        break;
    case key::right:
        caret_ = std::min(caret_ + 1, text().size());
        break;
    case key::home:
        caret_ = 0;
        break;
    case key::lineEnd:
        caret_ = text().size();
        break;
    case key::deleteKey:
        if (!isReadOnly() && caret_ < text().size()) {
            std::u16string shorter = text();
            shorter.erase(caret_, 1);
            changeText(std::move(shorter), caret_);
        }
        // changeText has already scrolled and repainted, so this skips the tail that caret moves
        // share.
        return;
    default:
        return;
    }
    scrollToCaret();
    invalidate();
}

void Edit::onStylusDown(int x, int)
{
    // The caret goes to the character boundary nearest the tap.
    const int target = x - margin;
    std::size_t best = firstVisible_;
    int bestDistance = std::abs(target);
    // With 6-pixel characters and a tap at x = 18, target is 16 and the boundaries at 12 and 18
    // lie 4 and 2 away, so the caret goes after the third visible character. A tie keeps the left
    // boundary.
    for (std::size_t at = firstVisible_ + 1; at <= text().size(); ++at) {
        const int distance = std::abs(shownWidth(firstVisible_, at) - target);
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    caret_ = best;
    scrollToCaret();
    invalidate();
}

void Edit::onSetFocus(WindowId)
{
    // onPaint draws the caret only while focused, so gaining focus needs a repaint.
    invalidate();
    notifyParent(notification::editSetFocus);
}

void Edit::onKillFocus(WindowId)
{
    invalidate();
    notifyParent(notification::editKillFocus);
}

std::uint32_t Edit::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::limitText:
        setLimit(wParam);
        return 0;
    case message::setReadOnly:
        setReadOnly(wParam != 0);
        return 1;
    case message::setPasswordChar:
        setPasswordChar(static_cast<char16_t>(wParam));
        return 0;
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void Edit::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    node.value = static_cast<std::int32_t>(caret_);
    // Tests read what the screen shows: a password's characters never leave the process.
    if (isPassword())
        node.text = shownText();
}

void Edit::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Brush background
        = requestColor(isReadOnly() ? message::colorStatic : message::colorEdit, context);
    const gfx::Rect area = clientRect();
    context.fillRect(area, background);
    if (style() & style::border)
        context.frameRect(area, gfx::Brush::solid(gfx::rgb(0, 0, 0)));
    if (font())
        context.selectFont(font());
    const std::u16string shown = shownText();
    // The start is clamped because substr throws past the end.
    const std::u16string_view visible
        = std::u16string_view(shown).substr(std::min(firstVisible_, shown.size()));
    unsigned format = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix;
    if (style() & style::editCenter)
        format |= gfx::text::Center;
    else if (style() & style::editRight)
        format |= gfx::text::Right;
    gfx::Rect textArea { margin, 0, area.right - margin, area.bottom };
    context.drawText(visible, textArea, format);
    if (hasFocus() && !isReadOnly()) {
        const int x = margin + shownWidth(firstVisible_, caret_);
        const int height = context.textMetrics().height;
        const int top = (area.height() - height) / 2;
        // The caret is a one-pixel bar, held at the right margin when the text before it is wider.
        context.fillRect(gfx::Rect::fromSize(std::min(x, area.right - margin), top, 1, height),
            gfx::Brush::solid(gfx::rgb(0, 0, 0)));
    }
}

} // namespace kv::ui
