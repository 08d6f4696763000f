/*
 * Keeps the items and columns of a report list, turns stylus, key and message input into changes
 * of item state, and paints the result. Input ends in userSelect or setItemState, and both reach
 * changeState, which enforces the exclusive states and tells the parent. Geometry has one source:
 * inner() is cut into header, rows and scroll bar, and painting and hit testing both use those
 * areas. Row height, item count and page size feed scroll_, so code that alters one of them must
 * call layOut or scroll_.setRows. Item indices are positions in items_, so anchor_ has to be moved
 * whenever items are inserted, deleted or sorted.
 */
#include "platform/ui/ListView.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

namespace {
    gfx::Brush solid(std::uint32_t index)
    {
        return gfx::Brush::solid(systemColor(index));
    }

    // Only the justify bits are looked at; a value that is neither right nor center falls to left,
    // so a format of 0 is left-aligned.
    unsigned alignmentOf(std::uint32_t format)
    {
        switch (format & columnFormat::justifyMask) {
        case columnFormat::right:
            return gfx::text::Right;
        case columnFormat::center:
            return gfx::text::Center;
        default:
            return gfx::text::Left;
        }
    }

    constexpr unsigned cellText = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix;
} // namespace

bool ListView::singleSelection() const
{
    return (style() & style::listViewSingleSelection) != 0;
}

void ListView::onCreate()
{
    layOut();
}

void ListView::onFontChanged()
{
    layOut();
}

void ListView::onSize(int, int)
{
    layOut();
}

// Row height comes first because countPerPage divides by it and headerHeight is built on it; the
// scroll range is set last, from both. With a text row of 14 and an icon height of 16, showing
// images or check boxes gives rows of max(14, 18) = 18 and a header of 20.
void ListView::layOut()
{
    const int icon = systemMetric(metric::smallIconHeight);
    rowHeight_ = ListRows::rowHeight(font());
    if (images_ || (extendedStyle_ & listViewExtendedStyle::checkBoxes))
        rowHeight_ = std::max(rowHeight_, icon + 2);
    scroll_.setRows(itemCount(), countPerPage());
    repaintOnce();
}

void ListView::setExtendedStyle(std::uint32_t style)
{
    // The old flag is read before the style is replaced, so item states are reset only when check
    // boxes are switched on or off. Setting the same style again keeps the checks as they are.
    const bool checkBoxesBefore = extendedStyle_ & listViewExtendedStyle::checkBoxes;
    extendedStyle_ = style;
    const bool checkBoxes = extendedStyle_ & listViewExtendedStyle::checkBoxes;
    // Check boxes appear unchecked, and go with their state images.
    if (checkBoxes != checkBoxesBefore)
        for (Item& item : items_)
            item.state
                = (item.state & ~listItemState::stateImageMask) | (checkBoxes ? listItemState::unchecked : 0);
    // The row height depends on the check box style, so a repaint alone would leave the rows and
    // the scroll range at their old size.
    layOut();
}

void ListView::setImageList(const ImageList* images)
{
    // Having images or none changes the minimum row height, hence a full layout. The pointer is
    // kept, not the images.
    images_ = images;
    layOut();
}

void ListView::setHeaderImageList(const ImageList* images)
{
    // The header's height follows the rows and not its images, so a repaint is enough here.
    headerImages_ = images;
    repaintOnce();
}

int ListView::insertColumn(int index, const ListViewColumn& column)
{
    if (index < 0)
        return -1;
    // An index past the end appends: with 3 columns, index 10 becomes 3, and 3 is what the caller
    // gets back.
    const int at = std::min(index, columnCount());
    columns_.insert(columns_.begin() + at, column);
    // Cells of later columns move with them; the first column stays the items' own text.
    if (at > 0)
        for (Item& item : items_)
            if (static_cast<int>(item.texts.size()) > at)
                item.texts.insert(item.texts.begin() + at, std::u16string {});
    repaintOnce();
    return at;
}

bool ListView::deleteColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return false;
    columns_.erase(columns_.begin() + index);
    for (Item& item : items_)
        if (index > 0 && static_cast<int>(item.texts.size()) > index)
            item.texts.erase(item.texts.begin() + index);
    repaintOnce();
    return true;
}

std::optional<ListViewColumn> ListView::column(int index) const
{
    if (index < 0 || index >= columnCount())
        return std::nullopt;
    return columns_[static_cast<std::size_t>(index)];
}

bool ListView::setColumnWidth(int index, int width)
{
    if (index < 0 || index >= columnCount() || width < 0)
        return false;
    columns_[static_cast<std::size_t>(index)].width = width;
    repaintOnce();
    return true;
}

bool ListView::setColumnImage(int index, int image)
{
    if (index < 0 || index >= columnCount())
        return false;
    columns_[static_cast<std::size_t>(index)].image = image;
    repaintOnce();
    return true;
}

int ListView::insertItem(int index, std::u16string text, int image, std::uint32_t param)
{
    // Only a negative index is refused; one beyond the end is clamped to an append.
    if (index < 0)
        return -1;
    const int at = std::min(index, itemCount());
    Item item;
    item.texts.push_back(std::move(text));
    item.image = image;
    item.param = param;
    // Matches what setExtendedStyle gives existing items, so an item added later shows an
    // unchecked box too.
    if (extendedStyle_ & listViewExtendedStyle::checkBoxes)
        item.state = listItemState::unchecked;
    items_.insert(items_.begin() + at, std::move(item));
    // The anchor is an index, so it must follow its item when something is put at or before it:
    // anchor 3 with an insertion at 3 becomes 4, with an insertion at 4 it stays 3.
    if (anchor_ >= at)
        ++anchor_;
    scroll_.setRows(itemCount(), countPerPage());
    // Sent once the item is stored and the scroll range covers it, so notify can fill in the new
    // item's param and state.
    notify(notification::listViewInsertItem, at);
    repaintOnce();
    return at;
}

bool ListView::deleteItem(int item)
{
    if (!hasItem(item))
        return false;
    // The parent is told while the item still exists, so the record carries its param and a
    // handler can still query it. The handler may delete items itself, which is why the index is
    // checked again before the erase.
    notify(notification::listViewDeleteItem, item);
    if (!hasItem(item))
        return false;
    items_.erase(items_.begin() + item);
    // Deleting the anchor item leaves no anchor, and the next selection sets a new one; deleting
    // an earlier item moves the anchor down by one.
    if (anchor_ == item)
        anchor_ = -1;
    else if (anchor_ > item)
        --anchor_;
    scroll_.setRows(itemCount(), countPerPage());
    repaintOnce();
    return true;
}

void ListView::deleteAllItems()
{
    // A parent that answers the first notice needs no notice per item.
    if (notify(notification::listViewDeleteAllItems, -1) == 0)
        for (int item = 0; item < itemCount(); ++item)
            notify(notification::listViewDeleteItem, item);
    // The items go only after the notices, since each notice reads the param of the item it names.
    items_.clear();
    anchor_ = -1;
    scroll_.setRows(0, countPerPage());
    repaintOnce();
}

std::u16string ListView::itemText(int item, int subItem) const
{
    if (!hasItem(item) || subItem < 0)
        return {};
    // Texts are stored only as far as they were set, so a cell beyond the end of the vector is a
    // valid cell without text.
    const auto& texts = items_[static_cast<std::size_t>(item)].texts;
    return subItem < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(subItem)]
                                                    : std::u16string {};
}

bool ListView::setItemText(int item, int subItem, std::u16string text)
{
    // Subitem 0 is accepted even when there are no columns, because it is the item's own text.
    // Later subitems need an existing column.
    if (!hasItem(item) || subItem < 0 || (subItem > 0 && subItem >= columnCount()))
        return false;
    auto& texts = items_[static_cast<std::size_t>(item)].texts;
    // Grows the row just far enough: setting subitem 3 on an item with one text makes four, with 1
    // and 2 empty.
    if (static_cast<int>(texts.size()) <= subItem)
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    texts[static_cast<std::size_t>(subItem)] = std::move(text);
    repaintOnce();
    return true;
}

int ListView::itemImage(int item) const
{
    return hasItem(item) ? items_[static_cast<std::size_t>(item)].image : -1;
}

bool ListView::setItemImage(int item, int image)
{
    if (!hasItem(item))
        return false;
    items_[static_cast<std::size_t>(item)].image = image;
    repaintOnce();
    return true;
}

std::uint32_t ListView::itemParam(int item) const
{
    return hasItem(item) ? items_[static_cast<std::size_t>(item)].param : 0;
}

bool ListView::setItemParam(int item, std::uint32_t param)
{
    if (!hasItem(item))
        return false;
    items_[static_cast<std::size_t>(item)].param = param;
    return true;
}

// A missing item yields 0, the same answer as an item with none of the asked states.
std::uint32_t ListView::itemState(int item, std::uint32_t mask) const
{
    return hasItem(item) ? items_[static_cast<std::size_t>(item)].state & mask : 0;
}

bool ListView::setItemState(int item, std::uint32_t state, std::uint32_t mask)
{
    // Each item goes through changeState by itself, so the parent gets one notice per item that
    // really changes. The answer is true even for an empty list.
    if (item == -1) {
        for (int each = 0; each < itemCount(); ++each)
            changeState(each, state, mask);
        return true;
    }
    if (!hasItem(item))
        return false;
    changeState(item, state, mask);
    return true;
}

// The one place where setItemState and userSelect alter an item, so exclusivity and the parent's
// notice are handled here. The index must be valid; callers check it or loop within the count.
void ListView::changeState(int item, std::uint32_t state, std::uint32_t mask)
{
    const std::uint32_t before = items_[static_cast<std::size_t>(item)].state;
    // Bits outside the mask are kept and those inside are taken from `state`: before 01, state 10
    // and mask 11 give 10, while mask 10 gives 11.
    const std::uint32_t after = (before & ~mask) | (state & mask);
    // Without this return, selecting an item that is already selected would send the parent a
    // notice on every stylus move.
    if (after == before)
        return;
    // One item holds the focus, and one the selection of a single-selection list.
    std::uint32_t exclusive = after & ~before & listItemState::focused;
    if (singleSelection())
        exclusive |= after & ~before & listItemState::selected;
    // Only bits this item newly gains are taken from the others. The nested call passes state 0,
    // gains nothing and so has no exclusive bits of its own, which ends the recursion after one
    // level. The others lose the state before this item gets it, so the parent hears of the loss
    // first.
    if (exclusive)
        for (int other = 0; other < itemCount(); ++other)
            if (other != item && (items_[static_cast<std::size_t>(other)].state & exclusive))
                changeState(other, 0, exclusive);
    items_[static_cast<std::size_t>(item)].state = after;
    ListViewNotify change;
    change.code = notification::listViewItemChanged;
    change.item = item;
    change.oldState = before;
    change.newState = after;
    change.param = items_[static_cast<std::size_t>(item)].param;
    notifyParent(change);
    repaintOnce();
}

bool ListView::isChecked(int item) const
{
    return itemState(item, listItemState::stateImageMask) == listItemState::checked;
}

bool ListView::setChecked(int item, bool check)
{
    return setItemState(
        item, check ? listItemState::checked : listItemState::unchecked, listItemState::stateImageMask);
}

// The search begins after `start`: -1 looks from item 0, 4 from item 5. An item must have all the
// wanted states, and with neither flag set the very next item matches.
int ListView::nextItem(int start, std::uint32_t flags) const
{
    // `nextItem::` names the scope of the flags, not this method: C++ ignores functions when it
    // looks up a name before `::`. The same holds for `customDraw::` and `key::` further down.
    const std::uint32_t wanted = flags & (nextItem::focused | nextItem::selected);
    for (int item = std::max(0, start + 1); item < itemCount(); ++item)
        if ((items_[static_cast<std::size_t>(item)].state & wanted) == wanted)
            return item;
    return -1;
}

int ListView::selectedCount() const
{
    return static_cast<int>(std::count_if(
        items_.begin(), items_.end(), [](const Item& item) { return item.state & listItemState::selected; }));
}

std::vector<int> ListView::selectedItems() const
{
    std::vector<int> selected;
    for (int item = nextItem(-1, nextItem::selected); item >= 0; item = nextItem(item, nextItem::selected))
        selected.push_back(item);
    return selected;
}

// The comparison sees only the items' params, never their texts. The sort is stable, so items that
// compare equal keep their order, and repeated sorts by different keys build on each other.
bool ListView::sortItems(const Compare& compare)
{
    if (!compare)
        return false;
    std::stable_sort(items_.begin(), items_.end(),
        [&compare](const Item& a, const Item& b) { return compare(a.param, b.param) < 0; });
    // Items moved, so the old anchor index would name another item. The focused item carries its
    // state along and becomes the anchor; without one the anchor is -1.
    anchor_ = nextItem(-1, nextItem::focused);
    repaintOnce();
    return true;
}

gfx::Rect ListView::inner() const
{
    gfx::Rect area = clientRect();
    if (style() & style::border) {
        const int border = systemMetric(metric::borderWidth);
        area = gfx::Rect { area.left + border, area.top + border, area.right - border, area.bottom - border };
    }
    return area;
}

// Derived from the row height, so it is right only after layOut has run. Without a header it is 0,
// which makes headerArea empty and starts the rows at the top.
int ListView::headerHeight() const
{
    return (style() & style::listViewNoColumnHeader) ? 0 : rowHeight_ + 2;
}

gfx::Rect ListView::headerArea() const
{
    const gfx::Rect area = inner();
    return gfx::Rect { area.left, area.top, area.right, area.top + headerHeight() };
}

gfx::Rect ListView::rowArea() const
{
    gfx::Rect area = inner();
    area.top += headerHeight();
    // The bar takes its width from the rows, not from the header, which keeps the full inner
    // width.
    if (scroll_.needsBar())
        area.right -= systemMetric(metric::verticalScrollWidth);
    return area;
}

gfx::Rect ListView::barArea() const
{
    // Without a bar the area is empty; with one it starts exactly where the rows end, so the two
    // do not overlap.
    if (!scroll_.needsBar())
        return gfx::Rect {};
    const gfx::Rect rows = rowArea();
    return gfx::Rect { rows.right, rows.top, rows.right + systemMetric(metric::verticalScrollWidth),
        rows.bottom };
}

// Takes a row for hit testing and the first cell for painting. Both start at the same left, top
// and height, so the box that is drawn is the box that is hit. A row of 18 and an icon width of 16
// give min(16, 13) = 13, placed 2 from the left and 2 from the top.
gfx::Rect ListView::checkBoxOf(const gfx::Rect& row) const
{
    if (!(extendedStyle_ & listViewExtendedStyle::checkBoxes))
        return gfx::Rect {};
    const int size = std::min(row.height() - 2, systemMetric(metric::smallIconWidth) - 3);
    return gfx::Rect::fromSize(row.left + 2, row.top + (row.height() - size) / 2, size, size);
}

// Counts whole rows: an inner height of 100 less a header of 20 leaves 80, which holds 4 rows of
// 18. The height is worked out without rowArea, so the result does not depend on the scroll bar
// that it helps to decide. It is at least 1, also before the first layout, when the row height is
// 0.
int ListView::countPerPage() const
{
    if (rowHeight_ <= 0)
        return 1;
    gfx::Rect area = inner();
    area.top += headerHeight();
    return std::max(1, area.height() / rowHeight_);
}

bool ListView::ensureVisible(int item)
{
    if (!hasItem(item))
        return false;
    if (scroll_.ensureVisible(item))
        repaintOnce();
    return true;
}

int ListView::hitTest(gfx::Point point) const
{
    const gfx::Rect rows = rowArea();
    if (!rows.contains(point) || rowHeight_ <= 0)
        return -1;
    // With the top row 5, rows starting at y 20 and 18 high, y 60 gives 5 + 40 / 18 = 7. Space
    // below the last item passes the area test but fails hasItem.
    const int item = scroll_.top() + (point.y - rows.top) / rowHeight_;
    return hasItem(item) ? item : -1;
}

// The inverse of hitTest: item 7 in that example spans 56 to 74. An item scrolled out of sight
// gets a rectangle outside the row area, and the index is not checked.
gfx::Rect ListView::rowOf(int item) const
{
    const gfx::Rect rows = rowArea();
    const int top = rows.top + (item - scroll_.top()) * rowHeight_;
    return gfx::Rect { rows.left, top, rows.right, top + rowHeight_ };
}

int ListView::columnAt(int x) const
{
    // Walks the columns from the left edge where painting also starts. Each one owns its left edge
    // but not its right: with left 1 and widths 50 and 80, x 50 is column 0 and x 51 is column 1.
    // A column of width 0 is never hit.
    int left = inner().left;
    for (int index = 0; index < columnCount(); ++index) {
        const int right = left + columns_[static_cast<std::size_t>(index)].width;
        if (x >= left && x < right)
            return index;
        left = right;
    }
    return -1;
}

std::uint32_t ListView::notify(std::uint32_t code, int item, int subItem, gfx::Point at)
{
    ListViewNotify record;
    record.code = code;
    record.item = item;
    record.subItem = subItem;
    record.action = at;
    // For an existing item the record carries its param and current state; old and new state are
    // equal because nothing changed. Item -1 keeps the defaults.
    if (hasItem(item)) {
        record.param = items_[static_cast<std::size_t>(item)].param;
        record.oldState = record.newState = items_[static_cast<std::size_t>(item)].state;
    }
    return notifyParent(record);
}

// The request is passed by reference so that the colours the parent sets are in the same record
// when the painting code goes on with it.
std::uint32_t ListView::customDraw(ListViewCustomDraw& request)
{
    request.code = notification::customDraw;
    return notifyParent(request);
}

void ListView::userSelect(int item, bool extend)
{
    constexpr std::uint32_t selectedAndFocused = listItemState::selected | listItemState::focused;
    // A tap below the last item clears the selection but leaves the focus, so the keys go on from
    // the same item.
    if (item < 0) {
        setItemState(-1, 0, listItemState::selected);
        return;
    }
    // The anchor is the fixed end of a dragged run. It moves to the item unless a run is being
    // extended, so otherwise the run below is that one item.
    if (!extend || singleSelection() || anchor_ < 0)
        anchor_ = item;
    // With anchor 2 and item 5 the run is 2 to 5. Dragging back to 3 makes it 2 to 3, and items 4
    // and 5 are cleared by the next loop.
    const int first = std::min(anchor_, item), last = std::max(anchor_, item);
    for (int other = 0; other < itemCount(); ++other)
        if ((other < first || other > last) && other != item)
            changeState(other, 0, listItemState::selected);
    for (int each = first; each <= last; ++each)
        if (each != item)
            changeState(each, listItemState::selected, listItemState::selected);
    // The item under the stylus comes last and alone takes the focus, so the parent's final notice
    // names the item the user is on.
    changeState(item, selectedAndFocused, selectedAndFocused);
    ensureVisible(item);
}

void ListView::onStylusDown(int x, int y)
{
    const gfx::Point point { x, y };
    if (!hasFocus())
        setFocus();
    bool moved = false;
    // The scroll bar is asked first, and a press it takes goes no further, so scrolling does not
    // alter the selection.
    if (scroll_.stylusDown(barArea(), point, moved)) {
        if (moved)
            repaintOnce();
        return;
    }
    if (headerArea().contains(point)) {
        // Remembers the title for onStylusUp, which sends the click. With sorting by header off it
        // stays -1: the title is not drawn pressed and no click follows.
        if (!(style() & style::listViewNoSortHeader))
            pressedColumn_ = columnAt(x);
        repaintOnce();
        return;
    }
    if (!rowArea().contains(point))
        return;
    // Set before the check box test, so a tap on a box also sends a click on release. Since
    // selecting_ is not set for a box, dragging from it selects nothing.
    rowTap_ = true;
    const int item = hitTest(point);
    if (item >= 0 && checkBoxOf(rowOf(item)).contains(point)) {
        setChecked(item, !isChecked(item));
        return;
    }
    selecting_ = true;
    userSelect(item, false);
}

void ListView::onStylusMove(int x, int y)
{
    if (scroll_.dragging()) {
        if (scroll_.stylusMove(barArea(), { x, y }))
            repaintOnce();
        return;
    }
    if (!selecting_)
        return;
    // Dragging over the rows selects the run the stylus covers; a single selection follows it.
    const gfx::Rect rows = rowArea();
    // A stylus above or below the rows counts as on their first or last pixel line, so the drag
    // goes on outside the area. Below the last item the last one is used; an empty list gives -1
    // and is ignored below.
    const int along = std::clamp(y, rows.top, rows.bottom - 1);
    const int item = std::min(itemCount() - 1, scroll_.top() + (along - rows.top) / std::max(1, rowHeight_));
    // In a multi-selection list the run is extended from the anchor; in a single-selection list
    // extend is false, so the one selection moves along.
    if (item >= 0 && anchor_ >= 0)
        userSelect(item, !singleSelection());
}

void ListView::onStylusUp(int x, int y)
{
    if (scroll_.dragging()) {
        scroll_.stylusUp();
        return;
    }
    if (pressedColumn_ >= 0) {
        // The press is ended before the parent is told, so a handler that sorts or repaints finds
        // no title pressed. The click is sent only if the stylus is lifted on the title it went
        // down on; sliding off cancels it.
        const int column = pressedColumn_;
        pressedColumn_ = -1;
        repaintOnce();
        if (headerArea().contains({ x, y }) && columnAt(x) == column)
            notify(notification::listViewColumnClick, -1, column);
        return;
    }
    selecting_ = false;
    if (rowTap_) {
        rowTap_ = false;
        // The item may be -1 for a tap below the items. The column is at least 0, so a tap right
        // of the last column reports the item's own text.
        notify(notification::click, hitTest({ x, y }), std::max(0, columnAt(x)), { x, y });
    }
}

bool ListView::wantsKey(std::uint32_t key) const
{
    return key == key::up || key == key::down || key == key::home || key == key::lineEnd || key == key::space;
}

void ListView::onKeyDown(std::uint32_t key)
{
    // The parent hears of the key first, even in an empty list, with the key code in subItem.
    // Emptiness is tested afterwards, as a handler may change the items and the range below needs
    // a last item.
    ListViewNotify pressed;
    pressed.code = notification::listViewKeyDown;
    pressed.subItem = static_cast<int>(key);
    notifyParent(pressed);
    if (items_.empty())
        return;
    const int focused = nextItem(-1, nextItem::focused);
    const int last = itemCount() - 1;
    switch (key) {
    case key::down:
        // With no focused item, focused is -1: down goes to 0 and up to max(0, -2) = 0, so either
        // key starts at the first item. At the ends the focus stays where it is.
        userSelect(std::min(last, focused + 1), false);
        break;
    case key::up:
        userSelect(std::max(0, focused - 1), false);
        break;
    case key::home:
        userSelect(0, false);
        break;
    case key::lineEnd:
        userSelect(last, false);
        break;
    case key::space:
        if (focused >= 0 && (extendedStyle_ & listViewExtendedStyle::checkBoxes))
            setChecked(focused, !isChecked(focused));
        break;
    default:
        break;
    }
}

void ListView::onSetFocus(WindowId)
{
    notify(notification::setFocus, -1);
    repaintOnce();
}

void ListView::onKillFocus(WindowId)
{
    notify(notification::killFocus, -1);
    repaintOnce();
}

void ListView::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    context.fillRect(clientRect(), solid(sysColor::window));
    if (style() & style::border)
        context.frameRect(clientRect(), solid(sysColor::windowFrame));
    if (font())
        context.selectFont(font());
    ListViewCustomDraw whole;
    whole.stage = customDraw::prePaint;
    whole.context = &context;
    whole.rect = clientRect();
    // The answer to this first request decides whether paintRow asks the parent about single
    // items; without it they are drawn without further notices.
    const bool notifyItems = customDraw(whole) & customDraw::notifyItemDraw;
    paintHeader(context);
    const gfx::Rect rows = rowArea();
    // Only the rows in sight: a long list costs no more to paint than a short one.
    for (int item = scroll_.top(), y = rows.top; item < itemCount() && y + rowHeight_ <= rows.bottom;
         ++item, y += rowHeight_)
        paintRow(context, item, gfx::Rect { rows.left, y, rows.right, y + rowHeight_ }, notifyItems);
    if (scroll_.needsBar())
        scroll_.paint(context, barArea());
}

void ListView::paintHeader(gfx::DeviceContext& context) const
{
    const gfx::Rect header = headerArea();
    if (header.empty())
        return;
    context.fillRect(header, solid(sysColor::buttonFace));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(systemColor(sysColor::buttonText));
    const int padding = systemMetric(metric::edgeWidth) * 2;
    int left = header.left;
    for (int index = 0; index < columnCount(); ++index) {
        const ListViewColumn& column = columns_[static_cast<std::size_t>(index)];
        // The last visible title is cut at the header's edge. Columns beyond it come out empty and
        // are skipped, as are those of width 0.
        const gfx::Rect cell { left, header.top, std::min(header.right, left + column.width), header.bottom };
        left += column.width;
        if (cell.empty())
            continue;
        const int shift = index == pressedColumn_ ? 1 : 0;
        // The frame starts one pixel left and above, so neighbours share a line: cells 0 to 50 and
        // 50 to 100 have frames that both cover pixel column 49.
        context.frameRect(gfx::Rect { cell.left - 1, cell.top - 1, cell.right, cell.bottom },
            solid(sysColor::buttonShadow));
        gfx::Rect title { cell.left + padding + shift, cell.top + shift, cell.right - padding, cell.bottom };
        const bool hasImage = headerImages_ && column.image >= 0 && column.image < headerImages_->count();
        const int imageWidth = hasImage ? headerImages_->imageSize().width : 0;
        if (hasImage)
            title.right -= imageWidth + padding;
        context.drawText(column.title, title, cellText | alignmentOf(column.format));
        if (hasImage) {
            // The image follows the title, at the right of its text.
            const int textWidth = std::min(title.width(), context.measureText(column.title).width);
            // In that cell, a left-aligned text 30 wide puts the image at 4 + 30 + 4 = 38.
            // Right-aligned text ends at 76, so the image goes to 80 and ends at 96, one padding
            // from the edge.
            int imageLeft = title.left + textWidth + padding;
            if ((column.format & columnFormat::justifyMask) == columnFormat::right)
                imageLeft = title.right + padding;
            const int imageTop = cell.top + (cell.height() - headerImages_->imageSize().height) / 2;
            headerImages_->draw(context, column.image, { imageLeft, imageTop });
        }
    }
}

void ListView::paintRow(gfx::DeviceContext& context, int item, const gfx::Rect& row, bool notifyItems)
{
    ListViewCustomDraw colours;
    colours.context = &context;
    colours.rect = row;
    colours.item = item;
    colours.itemState = items_[static_cast<std::size_t>(item)].state;
    colours.param = items_[static_cast<std::size_t>(item)].param;
    // The defaults are set before the parent is asked, so a parent that changes nothing gets the
    // window colours.
    colours.textColor = systemColor(sysColor::windowText);
    colours.textBackground = systemColor(sysColor::window);
    bool notifyCells = false;
    if (notifyItems) {
        colours.stage = customDraw::itemPrePaint;
        const std::uint32_t answer = customDraw(colours);
        if (answer & customDraw::skipDefault)
            return;
        notifyCells = answer & customDraw::notifySubItemDraw;
    }
    // A list without columns is drawn as one cell over the whole row, so items show their text
    // before columns are added.
    const int columns = std::max(1, columnCount());
    int left = row.left;
    for (int subItem = 0; subItem < columns; ++subItem) {
        const int width = columns_.empty() ? row.width() : columns_[static_cast<std::size_t>(subItem)].width;
        const gfx::Rect cell = gfx::Rect { left, row.top, left + width, row.bottom }.intersect(row);
        left += width;
        if (cell.empty())
            continue;
        // Each cell starts from a copy of the item's colours, so a colour the parent sets for one
        // cell does not carry over to the next.
        ListViewCustomDraw cellColours = colours;
        if (notifyCells) {
            cellColours.stage = customDraw::subItemPrePaint;
            cellColours.subItem = subItem;
            cellColours.rect = cell;
            if (customDraw(cellColours) & customDraw::skipDefault)
                continue;
        }
        paintCell(context, item, subItem, cell, cellColours);
    }
}

void ListView::paintCell(gfx::DeviceContext& context, int item, int subItem, const gfx::Rect& cell,
    const ListViewCustomDraw& colours) const
{
    const Item& entry = items_[static_cast<std::size_t>(item)];
    context.fillRect(cell, gfx::Brush::solid(colours.textBackground));
    const int padding = systemMetric(metric::edgeWidth) * 2;
    // `label` is the room left for the text. Check box and image each push its left edge on: with
    // padding 4, a cell at 0 and a box from 2 to 15, it starts at 19, and after an image 16 wide
    // at 37.
    gfx::Rect label { cell.left + padding, cell.top, cell.right - padding, cell.bottom };
    if (subItem == 0) {
        const gfx::Rect box = checkBoxOf(cell);
        if (!box.empty()) {
            const std::uint32_t state
                = (entry.state & listItemState::stateImageMask) == listItemState::checked;
            drawCheckBox(
                context, box, state, systemColor(isEnabled() ? sysColor::windowText : sysColor::grayText));
            label.left = box.right + padding;
        }
        if (images_) {
            const gfx::Size size = images_->imageSize();
            images_->draw(context, entry.image,
                { label.left - padding / 2, cell.top + (cell.height() - size.height) / 2 });
            label.left += size.width + padding / 2;
        }
    }
    // Without the focus the selection shows only if the style asks for it, and outside the first
    // column only with full-row selection.
    const bool showsSelection = (entry.state & listItemState::selected)
        && (hasFocus() || (style() & style::listViewShowSelectionAlways))
        && (subItem == 0 || (extendedStyle_ & listViewExtendedStyle::fullRowSelect));
    gfx::ColorRef ink = isEnabled() ? colours.textColor : systemColor(sysColor::grayText);
    if (showsSelection) {
        const bool focused = hasFocus();
        // In the first column the band starts just before the text, leaving check box and image
        // uncovered: at 35 in the example above, where the image ends at 33. It is painted over
        // the cell's background and its ink replaces the parent's colour.
        const gfx::Rect band { subItem == 0 ? label.left - padding / 2 : cell.left, cell.top, cell.right,
            cell.bottom };
        context.fillRect(band, solid(focused ? sysColor::highlight : sysColor::light3d));
        ink = systemColor(focused ? sysColor::highlightText : sysColor::windowText);
    }
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(ink);
    // An item may have fewer texts than there are columns. The conditional yields a temporary
    // string, which the const reference keeps alive to the end of the method.
    const std::u16string& text = static_cast<std::size_t>(subItem) < entry.texts.size()
        ? entry.texts[static_cast<std::size_t>(subItem)]
        : std::u16string {};
    if (text.empty())
        return;
    const std::uint32_t format = columns_.empty() ? 0 : columns_[static_cast<std::size_t>(subItem)].format;
    context.drawText(text, label, cellText | alignmentOf(format));
}

std::uint32_t ListView::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    // Message parameters are unsigned, so the index is read as signed: 0xFFFFFFFF becomes -1,
    // which nextItem takes as a start from the first item. `answer` does the reverse for results
    // such as -1.
    const int index = static_cast<std::int32_t>(wParam);
    auto answer = [](int value) { return static_cast<std::uint32_t>(value); };
    switch (message) {
    case message::listViewGetItemCount:
        return answer(itemCount());
    case message::listViewDeleteItem:
        return deleteItem(index) ? 1 : 0;
    case message::listViewDeleteAllItems:
        deleteAllItems();
        return 1;
    case message::listViewGetNextItem:
        return answer(nextItem(index, lParam));
    case message::listViewEnsureVisible:
        return ensureVisible(index) ? 1 : 0;
    case message::listViewGetColumnWidth:
        return answer(column(index) ? column(index)->width : 0);
    case message::listViewSetColumnWidth:
        // The width is the low 16 bits read as signed, so 0xFFFF is -1 and setColumnWidth refuses
        // it.
        return setColumnWidth(index, static_cast<std::int16_t>(lParam & 0xFFFF)) ? 1 : 0;
    case message::listViewGetTopIndex:
        return answer(topIndex());
    case message::listViewGetCountPerPage:
        return answer(countPerPage());
    case message::listViewGetSelectedCount:
        return answer(selectedCount());
    case message::listViewSetExtendedStyle: {
        const std::uint32_t before = extendedStyle_;
        // Only bits in the mask change, and a mask of 0 means all of them. From style 0101, mask
        // 0001 with lParam 0 gives 0100. The sender gets the style from before the change.
        const std::uint32_t mask = wParam ? wParam : 0xFFFFFFFF;
        setExtendedStyle((before & ~mask) | (lParam & mask));
        return before;
    }
    case message::listViewGetExtendedStyle:
        return extendedStyle_;
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void ListView::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    node.items.clear();
    // The report is capped at the number of items the protocol carries, so a long list sends only
    // its first ones.
    const std::size_t reported = std::min<std::size_t>(items_.size(), ipc::maxWireItems);
    node.items.reserve(reported);
    for (std::size_t item = 0; item < reported; ++item)
        node.items.push_back(items_[item].texts.front());
    node.selection.clear();
    for (int item : selectedItems())
        node.selection.push_back(item);
    node.value = scroll_.top();
}

} // namespace kv::ui
