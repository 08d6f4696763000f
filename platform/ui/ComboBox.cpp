/*
 * Draws and runs a drop-down list whose own rectangle grows when the list opens and shrinks back
 * to the field when it closes. The rows and the selection live in rows_, while tracked_ holds the
 * row highlighted in the open list, which becomes the selection when the stylus lifts over the
 * list. showDropDown is the one place that changes dropped_; stylus, focus and message handlers go
 * through it, so the parent's notifications stay paired with the state. User choices pass through
 * userSelect, which tells the parent, while setCurrentSelection does not. Resizing comes back
 * through onSize, so dropped_ and resizing_ must be set before move is called.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

void ComboBox::onCreate()
{
    // The rectangle given at creation is the open height. It is stored here because onSize returns
    // early when that height already equals the field's.
    droppedHeight_ = rect().height();
    onSize(rect().width(), rect().height());
}

int ComboBox::fieldHeight() const
{
    // One row of the font plus a border line above and below: a row of 18 with a border of 1 gives
    // 20.
    return ListRows::rowHeight(font()) + 2 * systemMetric(metric::borderHeight);
}

void ComboBox::onSize(int, int height)
{
    // Laid out anew (from a template, say) while closed: that height is the open height, and the
    // field keeps its own.
    if (dropped_ || resizing_ || height == fieldHeight())
        return;
    droppedHeight_ = height;
    fitField();
}

void ComboBox::onFontChanged()
{
    // An open box is left alone; closing it works out the field height from the font then set.
    if (!dropped_ && alive())
        fitField();
}

void ComboBox::fitField()
{
    // move sends a size message when the size changes. The flag keeps onSize from taking the
    // shrunken height for a new open height and from calling back in here.
    resizing_ = true;
    gfx::Rect field = rect();
    field.bottom = field.top + fieldHeight();
    move(field);
    resizing_ = false;
}

gfx::Rect ComboBox::fieldRect() const
{
    // A box shorter than its field gets a field cut to the box.
    return gfx::Rect { 0, 0, rect().width(), std::min(rect().height(), fieldHeight()) };
}

gfx::Rect ComboBox::buttonRect() const
{
    const gfx::Rect field = fieldRect();
    return gfx::Rect { field.right - systemMetric(metric::verticalScrollWidth), field.top, field.right,
        field.bottom };
}

gfx::Rect ComboBox::listRect() const
{
    // Relative to the control's own corner, and empty while closed, so there is no list area to
    // hit.
    return dropped_ ? gfx::Rect { 0, fieldHeight(), rect().width(), rect().height() } : gfx::Rect {};
}

int ComboBox::addString(std::u16string text)
{
    const int row = rows_.add(std::move(text));
    invalidate();
    return row;
}

int ComboBox::insertString(int index, std::u16string text)
{
    const int row = rows_.insert(index, std::move(text));
    invalidate();
    return row;
}

int ComboBox::deleteString(int index)
{
    const int left = rows_.remove(index);
    invalidate();
    return left;
}

void ComboBox::resetContent()
{
    rows_.clear();
    invalidate();
}

int ComboBox::setCurrentSelection(int index)
{
    // A refused index leaves the selection as it was and asks for no repaint.
    if (!rows_.select(index))
        return listError;
    invalidate();
    return index == -1 ? listError : index;
}

void ComboBox::showDropDown(bool dropDown)
{
    // Asking for the present state does nothing, which lets onKillFocus call this without checking
    // and keeps the parent from hearing a close twice.
    if (dropDown == dropped_ || !alive())
        return;
    const int border = systemMetric(metric::borderHeight);
    gfx::Rect area = rect();
    if (dropDown) {
        // Told before the rows are counted, so a parent that fills the list in its handler gets a
        // list sized for the new rows.
        notifyParent(notification::comboDropDown);
        const int rowHeight = ListRows::rowHeight(font());
        // As many whole rows as fit the open height, but no more than there are and at least one.
        // With a field of 20, border 1, rows of 18 and an open height of 100, (100 - 20 - 2) / 18
        // gives 4; two rows show 2, and an empty list still opens one row high.
        const int rowsShown
            = std::max(1, std::min(rows_.count(), (droppedHeight_ - fieldHeight() - 2 * border) / rowHeight));
        area.bottom = area.top + fieldHeight() + rowsShown * rowHeight + 2 * border;
        rows_.ensureVisible(rows_.selection(), rowsShown);
        // The highlight starts on the selection, or at -1 when there is none, which userSelect
        // ignores.
        tracked_ = rows_.selection();
        // Open over the neighbours: on top of the z-order until it closes.
        closedZPosition_ = setZPosition(0);
        // Set before move, so that onSize sees an open box and does not store this fitted height
        // as droppedHeight_.
        dropped_ = true;
        move(area);
    } else {
        // Cleared first, yet the move below is harmless to droppedHeight_: its height equals
        // fieldHeight(), which onSize ignores.
        dropped_ = false;
        area.bottom = area.top + fieldHeight();
        move(area);
        setZPosition(closedZPosition_);
        notifyParent(notification::comboCloseUp);
    }
}

void ComboBox::userSelect(int row)
{
    // Choosing the selected row again, or no row, does not reach the parent.
    if (row < 0 || row >= rows_.count() || row == rows_.selection())
        return;
    rows_.select(row);
    invalidate();
    notifyParent(notification::comboSelectionChange);
}

void ComboBox::drawDropButton(gfx::DeviceContext& context) const
{
    const gfx::Rect button = buttonRect();
    const gfx::ColorRef face = systemColor(fieldPressed_ ? sysColor::staticText : sysColor::staticBackground);
    const gfx::ColorRef ink = systemColor(fieldPressed_ ? sysColor::staticBackground : sysColor::staticText);
    context.fillRect(button, gfx::Brush::solid(face));
    const int border = systemMetric(metric::borderWidth);
    int left = button.left + 3 * border;
    int right = button.right - 3 * border;
    // The arrow is a stack of one-pixel lines, each two pixels shorter than the one above. A
    // button 13 wide with border 1 leaves 3 to 10, so four lines of 7, 5, 3 and 1 are drawn, and y
    // starts so that the stack is centred.
    const int rows = (right - left + 1) / 2;
    int y = button.top + (button.height() - rows) / 2;
    for (; left < right; ++left, --right, ++y)
        context.fillRect(gfx::Rect { left, y, right, y + 1 }, gfx::Brush::solid(ink));
}

void ComboBox::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Brush frame = gfx::Brush::solid(systemColor(sysColor::windowFrame));
    const gfx::Rect field = fieldRect();
    // The parent is asked for the field's brush first; the default procedure supplies one if it
    // gives none.
    context.fillRect(field, requestColor(message::colorEdit, context));
    if (font())
        context.selectFont(font());
    const int padding = systemMetric(metric::edgeWidth);
    gfx::Rect textArea { field.left + padding, field.top, buttonRect().left - padding, field.bottom };
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(systemColor(isEnabled() ? sysColor::windowText : sysColor::grayText));
    context.drawText(rows_.text(rows_.selection()), textArea,
        gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
    drawDropButton(context);
    context.frameRect(field, frame);

    if (!dropped_)
        return;
    const gfx::Rect list = listRect();
    context.fillRect(list, gfx::Brush::solid(systemColor(sysColor::window)));
    const int border = systemMetric(metric::borderHeight);
    // A copy is painted so that the highlight can follow the stylus while rows_ keeps the real
    // selection until the stylus lifts.
    ListRows shown = rows_;
    shown.select(tracked_);
    shown.paint(context,
        gfx::Rect { list.left + border, list.top + border, list.right - border, list.bottom - border },
        ListRows::rowHeight(font()), true);
    context.frameRect(list, frame);
}

void ComboBox::onStylusDown(int x, int y)
{
    if (fieldRect().contains({ x, y })) {
        // Remembered so that the lift ending this tap is taken as the button's release, not as a
        // choice in the list just opened.
        fieldPressed_ = true;
        invalidate();
        showDropDown(!dropped_);
        return;
    }
    // A press in the list highlights its row at once, so a tap without any movement still picks
    // the row under it.
    onStylusMove(x, y);
}

void ComboBox::onStylusMove(int x, int y)
{
    if (!dropped_)
        return;
    const int border = systemMetric(metric::borderHeight);
    const gfx::Rect list = listRect();
    const int row = rows_.rowAt(gfx::Rect { list.left, list.top + border, list.right, list.bottom - border },
        ListRows::rowHeight(font()), { x, y });
    // Off the rows the last highlight stays, and the repaint is asked for only when the row
    // changes.
    if (row >= 0 && row != tracked_) {
        tracked_ = row;
        invalidate();
    }
}

void ComboBox::onStylusUp(int x, int y)
{
    if (fieldPressed_) {
        fieldPressed_ = false;
        invalidate();
        return;
    }
    // Lifting outside the list chooses nothing and leaves it open.
    if (!dropped_ || !listRect().contains({ x, y }))
        return;
    // Taken before closing, because the close notification runs the parent's code, which may open
    // the list again and reset tracked_. The parent hears of the close first, then of the new
    // selection.
    const int chosen = tracked_;
    showDropDown(false);
    userSelect(chosen);
}

bool ComboBox::wantsKey(std::uint32_t key) const
{
    return key == key::up || key == key::down;
}

void ComboBox::onKeyDown(std::uint32_t key)
{
    if (rows_.count() == 0 || dropped_)
        return;
    // With no selection, -1, both keys land on row 0. At either end the clamped row equals the
    // selection, so userSelect drops it.
    const int current = rows_.selection();
    if (key == key::down)
        userSelect(std::min(rows_.count() - 1, current + 1));
    else if (key == key::up)
        userSelect(std::max(0, current - 1));
}

void ComboBox::onKillFocus(WindowId)
{
    showDropDown(false);
}

std::uint32_t ComboBox::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // Indexes arrive unsigned: 0xFFFFFFFF is read back as -1, and negative answers return the same
    // way.
    const int index = static_cast<std::int32_t>(wParam);
    auto answer = [](int value) { return static_cast<std::uint32_t>(value); };
    switch (message) {
    case message::comboDeleteString:
        return answer(deleteString(index));
    case message::comboGetCount:
        return answer(count());
    case message::comboGetCurrentSelection:
        return answer(currentSelection());
    case message::comboResetContent:
        resetContent();
        return 0;
    case message::comboSetCurrentSelection:
        return answer(setCurrentSelection(index));
    case message::comboShowDropDown:
        showDropDown(wParam != 0);
        return 1;
    case message::comboGetDroppedState:
        return dropped_ ? 1 : 0;
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void ComboBox::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    rows_.describe(node);
    node.value = dropped_ ? 1 : 0;
}

} // namespace kv::ui
