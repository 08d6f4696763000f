/*
 * Joins a list of rows to a scroll bar and to input from stylus, keys and messages. ListRows holds
 * the texts, selection and top row; this control works out the geometry, forwards changes and
 * copies the state to the bar with syncScrollBar before repainting. User input passes through
 * userSelect, which can notify the parent, while program calls and messages reach
 * setCurrentSelection without it. A stylus press can start a thumb drag or a selection, and the
 * release ends both.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/ControlNumbers.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

void ListBox::onCreate()
{
    // The sort choice is handed over at construction, so a fresh ListRows is made, which also
    // drops any old rows.
    rows_ = ListRows((style() & style::listBoxSort) != 0);
    syncScrollBar();
}

bool ListBox::notifies() const
{
    return (style() & style::listBoxNotify) != 0;
}

int ListBox::itemHeight() const
{
    return ListRows::rowHeight(font());
}

gfx::Rect ListBox::rowArea() const
{
    gfx::Rect area = clientRect();
    if (style() & style::border) {
        const int border = systemMetric(metric::borderWidth);
        area = gfx::Rect { area.left + border, area.top + border, area.right - border, area.bottom - border };
    }
    if (showsScrollBar())
        area.right -= systemMetric(metric::verticalScrollWidth);
    return area;
}

gfx::Rect ListBox::scrollArea() const
{
    if (!showsScrollBar())
        return gfx::Rect {};
    // rowArea has already given up the bar's width, so the bar starts at its right edge.
    const gfx::Rect rows = rowArea();
    return gfx::Rect { rows.right, rows.top, rows.right + systemMetric(metric::verticalScrollWidth),
        rows.bottom };
}

// Takes its height from clientRect, not rowArea: rowArea asks showsScrollBar, which asks this
// method, and the calls would never end. A 102-pixel list with 1-pixel borders and 14-pixel rows
// shows 100 / 14 = 7.
int ListBox::visibleRows() const
{
    const int height = itemHeight();
    gfx::Rect area = clientRect();
    if (style() & style::border)
        area.bottom -= 2 * systemMetric(metric::borderHeight);
    return height > 0 ? std::max(1, area.height() / height) : 1;
}

bool ListBox::showsScrollBar() const
{
    return (style() & style::verticalScroll) && rows_.count() > visibleRows();
}

// Needed after a change to the row count or the top row, since the bar is told of them only here.
void ListBox::syncScrollBar()
{
    scrollBar_.setInfo(ScrollInfo { scrollInfoMask::all, 0, std::max(0, rows_.count() - 1),
        static_cast<unsigned>(visibleRows()), rows_.top(), 0 });
}

int ListBox::addString(std::u16string text)
{
    const int row = rows_.add(std::move(text));
    syncScrollBar();
    invalidate();
    return row;
}

int ListBox::insertString(int index, std::u16string text)
{
    const int row = rows_.insert(index, std::move(text));
    syncScrollBar();
    invalidate();
    return row;
}

int ListBox::deleteString(int index)
{
    const int left = rows_.remove(index);
    // remove only keeps the top row inside the list; this also fills the page. With 10 rows, 4
    // visible and top 6, deleting one moves the top to 5.
    rows_.setTop(rows_.top(), visibleRows());
    syncScrollBar();
    invalidate();
    return left;
}

void ListBox::resetContent()
{
    rows_.clear();
    syncScrollBar();
    invalidate();
}

int ListBox::setCurrentSelection(int index)
{
    if (!rows_.select(index))
        return listError;
    if (index == -1) {
        invalidate();
        return listError;
    }
    rows_.ensureVisible(index, visibleRows());
    syncScrollBar();
    invalidate();
    return index;
}

int ListBox::setTopIndex(int index)
{
    if (!rows_.setTop(index, visibleRows()))
        return listError;
    syncScrollBar();
    invalidate();
    return 0;
}

void ListBox::userSelect(int row)
{
    // Dragging within one row, or off the rows, changes nothing and sends no repeat notice.
    if (row < 0 || row == rows_.selection())
        return;
    setCurrentSelection(row);
    if (notifies())
        notifyParent(notification::listBoxSelectionChange);
}

void ListBox::scrollBy(std::uint32_t code)
{
    const int page = visibleRows();
    int top = rows_.top();
    switch (code) {
    case scrollCode::lineUp:
        --top;
        break;
    case scrollCode::lineDown:
        ++top;
        break;
    case scrollCode::pageUp:
        top -= page;
        break;
    case scrollCode::pageDown:
        top += page;
        break;
    case scrollCode::top:
        top = 0;
        break;
    case scrollCode::bottom:
        top = rows_.count();
        break;
    default:
        return;
    }
    // setTop refuses a row outside the list, so top is clamped first; setTop then holds it to the
    // last full page. With 20 rows and 7 visible, paging down from 10 gives 17, then 13.
    rows_.setTop(std::clamp(top, 0, std::max(0, rows_.count() - 1)), page);
    syncScrollBar();
    invalidate();
}

void ListBox::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const gfx::Brush background = requestColor(message::colorListBox, context);
    context.fillRect(clientRect(), background);
    if (style() & style::border)
        context.frameRect(clientRect(), gfx::Brush::solid(systemColor(sysColor::windowFrame)));
    if (font())
        context.selectFont(font());
    rows_.paint(context, rowArea(), itemHeight(), isEnabled());
    if (showsScrollBar())
        scrollBar_.paint(context, scrollArea());
}

void ListBox::onStylusDown(int x, int y)
{
    const gfx::Point point { x, y };
    if (const auto code = scrollBar_.hitTest(scrollArea(), point)) {
        // The start point and top row are kept for the whole drag, so each move is worked out from
        // them and rounding does not build up.
        if (*code == scrollCode::thumbTrack)
            thumbDrag_ = std::pair { point, rows_.top() };
        else
            scrollBy(*code);
        return;
    }
    // Set even when the tap misses the rows, so sliding onto one still selects it.
    selecting_ = true;
    userSelect(rows_.rowAt(rowArea(), itemHeight(), point));
}

void ListBox::onStylusMove(int x, int y)
{
    if (thumbDrag_) {
        const int top
            = scrollBar_.positionForDrag(scrollArea(), thumbDrag_->first, { x, y }, thumbDrag_->second);
        if (top != rows_.top()) {
            rows_.setTop(top, visibleRows());
            syncScrollBar();
            invalidate();
        }
        return;
    }
    if (selecting_)
        userSelect(rows_.rowAt(rowArea(), itemHeight(), { x, y }));
}

void ListBox::onStylusUp(int, int)
{
    thumbDrag_.reset();
    selecting_ = false;
}

bool ListBox::wantsKey(std::uint32_t key) const
{
    return key == key::up || key == key::down;
}

void ListBox::onKeyDown(std::uint32_t key)
{
    if (rows_.count() == 0)
        return;
    // With no selection this is -1, so down gives row 0, and up is sent there too. At either end
    // the row stays the same and userSelect ignores it.
    const int current = rows_.selection();
    if (key == key::down)
        userSelect(std::min(rows_.count() - 1, current + 1));
    else if (key == key::up)
        userSelect(current < 0 ? 0 : std::max(0, current - 1));
}

void ListBox::onSetFocus(WindowId)
{
    if (notifies())
        notifyParent(notification::listBoxSetFocus);
}

void ListBox::onKillFocus(WindowId)
{
    if (notifies())
        notifyParent(notification::listBoxKillFocus);
}

std::uint32_t ListBox::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // A wParam of 0xFFFFFFFF becomes -1, which clears the selection or is refused as an index;
    // answer turns listError back into 0xFFFFFFFF.
    const int index = static_cast<std::int32_t>(wParam);
    auto answer = [](int value) { return static_cast<std::uint32_t>(value); };
    switch (message) {
    case message::listBoxDeleteString:
        return answer(deleteString(index));
    case message::listBoxResetContent:
        resetContent();
        return 0;
    case message::listBoxSetCurrentSelection:
        return answer(setCurrentSelection(index));
    case message::listBoxGetCurrentSelection:
        return answer(currentSelection());
    case message::listBoxGetCount:
        return answer(count());
    case message::listBoxGetTopIndex:
        return answer(topIndex());
    case message::listBoxSetTopIndex:
        return answer(setTopIndex(index));
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void ListBox::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    rows_.describe(node);
    node.value = rows_.top();
}

} // namespace kv::ui
