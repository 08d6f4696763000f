/*
 * Keeps a tree of items, flattens the expanded part into a list of rows, and paints, scrolls and
 * hit-tests by row. Items are nodes looked up by number and joined through parent, sibling and
 * child numbers, with 0 standing for none. Changes to the structure only mark the row list as
 * stale; syncRows rebuilds it when it is next needed and must run before rows or scroll position
 * are read. Selecting, expanding and deleting notify the parent along the way, and the parent may
 * refuse the first two or change the tree from its handler.
 */
#include "platform/ui/TreeView.h"

#include "platform/kernel/DeviceFiles.h"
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

    // Sorted insertion compares texts as the handheld does, ignoring case.
    bool lessIgnoringCase(std::u16string_view a, std::u16string_view b)
    {
        // Units are folded one at a time, and a text that is the beginning of another sorts before
        // it: "Bob" comes before "bobby".
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return kernel::detail::foldCase(x) < kernel::detail::foldCase(y); });
    }
} // namespace

void TreeView::onCreate()
{
    layOut();
}

void TreeView::onFontChanged()
{
    layOut();
}

void TreeView::onSize(int, int)
{
    layOut();
}

void TreeView::layOut()
{
    rowHeight_ = ListRows::rowHeight(font());
    // Leaves at least one pixel above and below the image: images 16 high need rows of 18.
    if (images_)
        rowHeight_ = std::max(rowHeight_, images_->imageSize().height + 2);
    // The number of rows per page depends on the height and the client area, so the scroll state
    // needs renewing along with the picture.
    rowsChanged();
}

void TreeView::setImageList(const ImageList* images)
{
    // Only the pointer is kept, so the list must outlive its use here. Null removes the images.
    images_ = images;
    layOut();
}

// The width of one level, 16 + 3 = 19 at 96 dpi. Lines, buttons and labels all use it, which keeps
// them in the same columns.
int TreeView::indent() const
{
    return systemMetric(metric::smallIconWidth) + 3;
}

const TreeView::Node* TreeView::find(TreeItem item) const
{
    const auto at = nodes_.find(item);
    return at == nodes_.end() ? nullptr : &at->second;
}

TreeView::Node* TreeView::find(TreeItem item)
{
    const auto at = nodes_.find(item);
    return at == nodes_.end() ? nullptr : &at->second;
}

TreeItem TreeView::insertItem(const TreeInsert& insert)
{
    // The root constant and 0 both mean the top level; from here on it is 0.
    const TreeItem parent = insert.parent == treeItem::root || insert.parent == 0 ? 0 : insert.parent;
    if (parent && !find(parent))
        return 0;
    TreeItem after = insert.after;
    if (after == treeItem::sort) {
        // After the last sibling that does not sort after the new text.
        after = treeItem::first;
        // Stops at the first sibling that sorts later, which relies on the siblings being in order
        // already. Among a, c and c, a new "b" goes after a, and a new "C" goes after the second
        // c, so equal texts keep their order of insertion.
        for (TreeItem sibling = parent ? find(parent)->firstChild : firstRoot_; sibling;
             sibling = find(sibling)->next) {
            if (lessIgnoringCase(insert.text, find(sibling)->text))
                break;
            after = sibling;
        }
    } else if (after != treeItem::first && after != treeItem::last) {
        const Node* sibling = find(after);
        // A sibling from another branch would make link() splice the item into the wrong chain.
        if (!sibling || sibling->parent != parent)
            return 0;
    }
    // Numbers are handed out only after the checks have passed, and deleting an item does not give
    // its number back.
    const TreeItem item = nextId_++;
    Node& node = nodes_[item];
    node.text = insert.text;
    node.image = insert.image;
    node.selectedImage = insert.selectedImage;
    node.param = insert.param;
    node.hasButton = insert.hasButton;
    link(item, parent, after);
    // Under a closed parent the new item adds no row, so the list of rows can stay.
    if (const Node* above = find(parent); !above || (above->state & treeItemState::expanded))
        rowsChanged();
    else
        repaintOnce(); // its parent's button may appear
    return item;
}

// Splices an existing node into its parent's chain, where 0 as parent means the top level. The
// caller must have checked that `after` is one of the two constants or a child of that parent.
void TreeView::link(TreeItem item, TreeItem parent, TreeItem after)
{
    Node& node = *find(item);
    node.parent = parent;
    Node* above = find(parent);
    // References to the two ends of the chain let the same code serve the top level and nested
    // items.
    TreeItem& first = above ? above->firstChild : firstRoot_;
    TreeItem& last = above ? above->lastChild : lastRoot_;
    const TreeItem previous = after == treeItem::first ? 0 : after == treeItem::last ? last : after;
    const TreeItem next = previous ? find(previous)->next : first;
    node.previous = previous;
    // Both neighbours are then pointed at the item. Putting B between A and C sets A's next and
    // C's previous to B; where a neighbour is missing, the first or last end of the chain is
    // updated instead.
    node.next = next;
    (previous ? find(previous)->next : first) = item;
    (next ? find(next)->previous : last) = item;
}

// Closes the gap by joining the neighbours to each other, or by moving the end of the chain. The
// node keeps its own links and children, which erase() still needs.
void TreeView::unlink(TreeItem item)
{
    Node& node = *find(item);
    Node* above = find(node.parent);
    (node.previous ? find(node.previous)->next : above ? above->firstChild : firstRoot_) = node.next;
    (node.next ? find(node.next)->previous : above ? above->lastChild : lastRoot_) = node.previous;
}

bool TreeView::deleteItem(TreeItem item)
{
    if (item == treeItem::root || item == 0) {
        // Each pass unlinks the first top-level item and the next one takes its place, until none
        // is left.
        while (firstRoot_)
            deleteItem(firstRoot_);
        return true;
    }
    if (!find(item))
        return false;
    // A selection that goes moves to a neighbour, as the handheld moves it.
    if (selection_ == item || isBelow(selection_, item)) {
        // The neighbour is chosen while the item is still linked: the next sibling, else the
        // previous, else the parent. With none of them it is 0, which clears the selection.
        const Node& node = *find(item);
        const TreeItem neighbour = node.next ? node.next : node.previous ? node.previous : node.parent;
        // If the parent refuses the change, the selection is dropped, because it must not name an
        // item about to vanish.
        if (!select(neighbour, treeAction::unknown))
            selection_ = 0;
    }
    unlink(item);
    erase(item);
    rowsChanged();
    return true;
}

// Removes a whole branch, children before their parent. It does not mend the links around the
// branch, so the caller must unlink the top item first.
void TreeView::erase(TreeItem item)
{
    for (TreeItem child = find(item)->firstChild; child;) {
        // Read beforehand, as the child's node is gone after the call.
        const TreeItem next = find(child)->next;
        erase(child);
        child = next;
    }
    // Sent while the node still exists, so that the notice can carry the item's param.
    notify(notification::treeDeleteItem, 0, item, 0);
    if (selection_ == item)
        selection_ = 0;
    nodes_.erase(item);
}

bool TreeView::expand(TreeItem item, std::uint32_t code)
{
    Node* node = find(item);
    // The range check relies on collapse being the lowest code and toggle the highest.
    if (!node || code < treeExpand::collapse || code > treeExpand::toggle)
        return false;
    const bool open = node->state & treeItemState::expanded;
    const std::uint32_t wanted
        = code == treeExpand::toggle ? (open ? treeExpand::collapse : treeExpand::expand) : code;
    // An item already in the wanted state counts as success and sends no notices.
    if ((wanted == treeExpand::expand) == open)
        return true;
    // An item without children may still open if it is flagged as having a button, which gives the
    // parent the chance to add them.
    if (wanted == treeExpand::expand && !node->firstChild && !node->hasButton)
        return false;
    // The parent fills an item it hears is expanding (the first time especially) or refuses.
    if (notify(notification::treeItemExpanding, wanted, 0, item) != 0)
        return false;
    // The parent's handler may have added or deleted items, so the earlier pointer can't be relied
    // on.
    node = find(item);
    if (!node)
        return false;
    // The second flag stays set when the item closes again, so it records that the item has been
    // open before.
    if (wanted == treeExpand::expand)
        node->state |= treeItemState::expanded | treeItemState::expandedOnce;
    else
        node->state &= ~treeItemState::expanded;
    // A selection hidden by the collapse moves up to the collapsed item.
    if (wanted == treeExpand::collapse && isBelow(selection_, item))
        select(item, treeAction::unknown);
    // The rows are marked stale before the closing notice, so a handler that asks about rows gets
    // the new ones.
    rowsChanged();
    notify(notification::treeItemExpanded, wanted, 0, item);
    return true;
}

// Moves the selection after asking the parent, where 0 means no selection. It returns false for an
// unknown item or a refusal, and in both cases leaves the selection alone.
bool TreeView::select(TreeItem item, std::uint32_t action)
{
    if (item && !find(item))
        return false;
    // Selecting the same item again just brings it into view, without notices.
    if (item == selection_) {
        ensureVisible(item);
        return true;
    }
    if (notify(notification::treeSelectionChanging, action, selection_, item) != 0)
        return false;
    // Read after the first notice, since the handler may itself have changed the selection.
    const TreeItem before = selection_;
    if (Node* old = find(before))
        old->state &= ~treeItemState::selected;
    // The number and the state flag must change together: painting goes by the number, while state
    // queries and notices read the flag.
    selection_ = item;
    if (Node* now = find(item))
        now->state |= treeItemState::selected;
    ensureVisible(item);
    repaintOnce();
    notify(notification::treeSelectionChanged, action, before, item);
    return true;
}

bool TreeView::ensureVisible(TreeItem item)
{
    if (!find(item))
        return false;
    // Collected from the inside out, then opened in reverse. Each opening goes through expand(),
    // so the parent hears of it and can refuse.
    std::vector<TreeItem> closed;
    for (TreeItem above = parentOf(item); above; above = parentOf(above))
        if (!(find(above)->state & treeItemState::expanded))
            closed.push_back(above);
    // Outermost first, as a person would open them.
    for (auto above = closed.rbegin(); above != closed.rend(); ++above)
        expand(*above, treeExpand::expand);
    syncRows();
    if (scroll_.ensureVisible(rowIndexOf(item)))
        repaintOnce();
    return true;
}

// Fills the record with what is known of both items and returns the parent's answer, in which
// expand() and select() take anything but 0 as a refusal. Params are filled in only for items that
// exist.
std::uint32_t TreeView::notify(std::uint32_t code, std::uint32_t action, TreeItem oldItem, TreeItem newItem)
{
    TreeViewNotify record;
    record.code = code;
    record.action = action;
    record.oldItem = oldItem;
    record.newItem = newItem;
    if (const Node* old = find(oldItem))
        record.oldParam = old->param;
    if (const Node* now = find(newItem)) {
        record.newParam = now->param;
        // This is the state at the time of the notice: before the change in the expanding notice,
        // after it in the expanded one.
        record.newState = now->state;
    }
    return notifyParent(record);
}

TreeItem TreeView::nextItem(TreeItem item, std::uint32_t relation) const
{
    switch (relation) {
    case treeRelation::root:
        return firstRoot_;
    case treeRelation::next:
        return nextSibling(item);
    case treeRelation::previous:
        return previousSibling(item);
    case treeRelation::parent:
        return parentOf(item);
    case treeRelation::child:
        return item == treeItem::root || item == 0 ? firstRoot_ : childOf(item);
    case treeRelation::firstVisible:
        syncRows();
        // The first row in sight, whose index is valid only because the rows were synchronised
        // just before.
        return rows_.empty() ? 0 : rows_[static_cast<std::size_t>(scroll_.top())];
    case treeRelation::caret:
        return selection_;
    default:
        return 0;
    }
}

TreeItem TreeView::parentOf(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->parent : 0;
}

TreeItem TreeView::childOf(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->firstChild : 0;
}

TreeItem TreeView::nextSibling(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->next : 0;
}

TreeItem TreeView::previousSibling(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->previous : 0;
}

std::u16string TreeView::itemText(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->text : std::u16string {};
}

bool TreeView::setItemText(TreeItem item, std::u16string text)
{
    Node* node = find(item);
    if (!node)
        return false;
    node->text = std::move(text);
    repaintOnce();
    return true;
}

std::uint32_t TreeView::itemParam(TreeItem item) const
{
    const Node* node = find(item);
    return node ? node->param : 0;
}

bool TreeView::setItemParam(TreeItem item, std::uint32_t param)
{
    Node* node = find(item);
    if (!node)
        return false;
    node->param = param;
    return true;
}

bool TreeView::setItemImage(TreeItem item, int image, int selectedImage)
{
    Node* node = find(item);
    if (!node)
        return false;
    node->image = image;
    node->selectedImage = selectedImage;
    repaintOnce();
    return true;
}

std::uint32_t TreeView::itemState(TreeItem item, std::uint32_t mask) const
{
    const Node* node = find(item);
    return node ? node->state & mask : 0;
}

bool TreeView::hasButton(TreeItem item) const
{
    const Node* node = find(item);
    // The flag lets an item show a button before its children have been inserted; real children
    // are enough without it.
    return node && (node->hasButton || node->firstChild);
}

bool TreeView::setHasButton(TreeItem item, bool hasButton)
{
    Node* node = find(item);
    if (!node)
        return false;
    node->hasButton = hasButton;
    repaintOnce();
    return true;
}

// Climbs the parents, starting above the item, so an item is not below itself. Callers that care
// about the item too compare it separately.
bool TreeView::isBelow(TreeItem item, TreeItem ancestor) const
{
    for (TreeItem above = parentOf(item); above; above = parentOf(above))
        if (above == ancestor)
            return true;
    return false;
}

int TreeView::depthOf(TreeItem item) const
{
    int depth = 0;
    for (TreeItem above = parentOf(item); above; above = parentOf(above))
        ++depth;
    return depth;
}

bool TreeView::showsButton(TreeItem item) const
{
    // Without the root-lines style a top-level item has no column to its left, so there is no
    // place for its button.
    return (style() & style::treeHasButtons) && hasButton(item)
        && (parentOf(item) || (style() & style::treeLinesAtRoot));
}

void TreeView::rowsChanged()
{
    // Marking is cheap, so a long run of insertions costs one rebuild, at the next read.
    rowsStale_ = true;
    repaintOnce();
}

void TreeView::syncRows() const
{
    if (rowsStale_) {
        rows_.clear();
        // Depth first through the expanded items, without recursion: folders may nest deep.
        for (TreeItem item = firstRoot_; item;) {
            rows_.push_back(item);
            const Node* node = find(item);
            // With A open over A1 and A2, and B after A, the rows are A, A1, A2, B. If A is
            // closed, its children are passed over and B follows directly.
            if (node->firstChild && (node->state & treeItemState::expanded)) {
                item = node->firstChild;
                continue;
            }
            // Past the last child, climbs until some ancestor has a next sibling. From A2 that is
            // A, whose next is B; running out of parents ends the walk.
            while (item && !find(item)->next)
                item = find(item)->parent;
            if (item)
                item = find(item)->next;
        }
        rowsStale_ = false;
    }
    // Done even when the rows are fresh, because the page size can change without them.
    scroll_.setRows(static_cast<int>(rows_.size()), countPerPage());
}

int TreeView::rowIndexOf(TreeItem item) const
{
    syncRows();
    const auto at = std::find(rows_.begin(), rows_.end(), item);
    // An item inside a closed branch has no row and gives -1, like an unknown one.
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

int TreeView::rowCount() const
{
    syncRows();
    return static_cast<int>(rows_.size());
}

int TreeView::topIndex() const
{
    syncRows();
    return scroll_.top();
}

gfx::Rect TreeView::inner() const
{
    gfx::Rect area = clientRect();
    if (style() & style::border) {
        const int border = systemMetric(metric::borderWidth);
        area = gfx::Rect { area.left + border, area.top + border, area.right - border, area.bottom - border };
    }
    return area;
}

int TreeView::countPerPage() const
{
    // Counts whole rows, so 100 pixels with rows of 18 make 5. The result is at least 1, and a
    // height of 0 never reaches the division.
    return rowHeight_ > 0 ? std::max(1, inner().height() / rowHeight_) : 1;
}

gfx::Rect TreeView::rowArea() const
{
    gfx::Rect area = inner();
    // The bar takes its width from the rows, and barArea() puts it in exactly that strip.
    if (scroll_.needsBar())
        area.right -= systemMetric(metric::verticalScrollWidth);
    return area;
}

gfx::Rect TreeView::barArea() const
{
    if (!scroll_.needsBar())
        return gfx::Rect {};
    const gfx::Rect rows = rowArea();
    return gfx::Rect { rows.right, rows.top, rows.right + systemMetric(metric::verticalScrollWidth),
        rows.bottom };
}

TreeItem TreeView::hitTest(gfx::Point point) const
{
    syncRows();
    const gfx::Rect rows = rowArea();
    if (!rows.contains(point) || rowHeight_ <= 0)
        return 0;
    // With 3 as the top row and rows of 18, a point 40 pixels down is in row 3 + 2 = 5. Below the
    // last row nothing is hit.
    const auto row = static_cast<std::size_t>(scroll_.top() + (point.y - rows.top) / rowHeight_);
    return row < rows_.size() ? rows_[row] : 0;
}

gfx::Rect TreeView::rowOf(TreeItem item) const
{
    const gfx::Rect rows = rowArea();
    // Measured from the top row, so an item scrolled out above gets a rectangle above the area.
    const int top = rows.top + (rowIndexOf(item) - scroll_.top()) * rowHeight_;
    return gfx::Rect { rows.left, top, rows.right, top + rowHeight_ };
}

gfx::Rect TreeView::buttonOf(TreeItem item, const gfx::Rect& row) const
{
    // Needs a level of at least 1, which showsButton() guarantees.
    const int levels = depthOf(item) + ((style() & style::treeLinesAtRoot) ? 1 : 0);
    // Setting the lowest bit makes the size odd, so the button has a true middle pixel: a row of
    // 16 gives 8, raised to 9.
    const int size = (std::min(indent(), row.height()) / 2) | 1;
    const int centreX = row.left + (levels - 1) * indent() + indent() / 2;
    const int centreY = row.top + row.height() / 2;
    return gfx::Rect::fromSize(centreX - size / 2, centreY - size / 2, size, size);
}

void TreeView::onStylusDown(int x, int y)
{
    const gfx::Point point { x, y };
    if (!hasFocus())
        setFocus();
    // Whether a bar is there at all depends on the current number of rows.
    syncRows();
    bool moved = false;
    // The bar is asked first, and a touch it takes neither selects an item nor leads to a click
    // notice.
    if (scroll_.stylusDown(barArea(), point, moved)) {
        if (moved)
            repaintOnce();
        return;
    }
    const TreeItem item = hitTest(point);
    if (!item)
        return;
    tapped_ = true;
    // A tap on the button opens or closes the item without selecting it.
    if (showsButton(item) && buttonOf(item, rowOf(item)).contains(point)) {
        expand(item, treeExpand::toggle);
        return;
    }
    select(item, treeAction::byStylus);
}

void TreeView::onStylusMove(int x, int y)
{
    if (scroll_.dragging() && scroll_.stylusMove(barArea(), { x, y }))
        repaintOnce();
}

void TreeView::onStylusUp(int, int)
{
    scroll_.stylusUp();
    if (!tapped_)
        return;
    // The click follows at the lift, after the selection or toggle made at the press. The mark is
    // cleared first, so one press gives one click.
    tapped_ = false;
    NotifyHeader click;
    click.code = notification::click;
    notifyParent(click);
}

bool TreeView::wantsKey(std::uint32_t key) const
{
    return key == key::up || key == key::down || key == key::left || key == key::right || key == key::home
        || key == key::lineEnd;
}

void TreeView::onKeyDown(std::uint32_t key)
{
    syncRows();
    if (rows_.empty())
        return;
    // With no selected row the index is -1, which becomes 0 and keeps the row arithmetic below in
    // bounds.
    const int row = std::max(0, rowIndexOf(selection_));
    const int last = static_cast<int>(rows_.size()) - 1;
    auto selectRow
        = [this](int index) { select(rows_[static_cast<std::size_t>(index)], treeAction::byKeyboard); };
    const Node* node = find(selection_);
    switch (key) {
    case key::down:
        // With nothing selected, down picks the first row instead of skipping to the second.
        selectRow(selection_ ? std::min(last, row + 1) : 0);
        break;
    case key::up:
        selectRow(std::max(0, row - 1));
        break;
    case key::home:
        selectRow(0);
        break;
    case key::lineEnd:
        selectRow(last);
        break;
    case key::right:
        // Opens a closed item, else steps to its first child.
        if (node && !(node->state & treeItemState::expanded))
            expand(selection_, treeExpand::expand);
        else if (node && node->firstChild)
            select(node->firstChild, treeAction::byKeyboard);
        break;
    case key::left:
        // Closes an open item, else steps to its parent.
        if (node && (node->state & treeItemState::expanded))
            expand(selection_, treeExpand::collapse);
        else if (node && node->parent)
            select(node->parent, treeAction::byKeyboard);
        break;
    default:
        break;
    }
}

void TreeView::onSetFocus(WindowId)
{
    NotifyHeader header;
    header.code = notification::setFocus;
    notifyParent(header);
    // The selected row looks different with and without the focus.
    repaintOnce();
}

void TreeView::onKillFocus(WindowId)
{
    NotifyHeader header;
    header.code = notification::killFocus;
    notifyParent(header);
    repaintOnce();
}

void TreeView::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    syncRows();
    context.fillRect(clientRect(), solid(sysColor::window));
    if (style() & style::border)
        context.frameRect(clientRect(), solid(sysColor::windowFrame));
    if (font())
        context.selectFont(font());
    const gfx::Rect rows = rowArea();
    // Only the rows in sight.
    const int count = static_cast<int>(rows_.size());
    // A row that would not fit whole at the bottom is left out, in keeping with the whole rows
    // counted for a page.
    for (int row = scroll_.top(), y = rows.top; row < count && y + rowHeight_ <= rows.bottom;
         ++row, y += rowHeight_)
        paintRow(context, rows_[static_cast<std::size_t>(row)],
            gfx::Rect { rows.left, y, rows.right, y + rowHeight_ });
    if (scroll_.needsBar())
        scroll_.paint(context, barArea());
}

void TreeView::paintLines(gfx::DeviceContext& context, TreeItem item, const gfx::Rect& row) const
{
    const gfx::ColorRef ink = systemColor(sysColor::buttonShadow);
    const bool atRoot = style() & style::treeLinesAtRoot;
    const int centreY = row.top + row.height() / 2;
    // Dotted: every other pixel, lined up across rows.
    auto vertical = [&](int x, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            if (y % 2 == 0)
                context.setPixel(x, y, ink);
    };
    auto horizontal = [&](int left, int right, int y) {
        for (int x = left; x < right; ++x)
            if (x % 2 == 0)
                context.setPixel(x, y, ink);
    };
    // At level 0 there is no column to the left of the item, so there is nothing to draw.
    const int level = depthOf(item) + (atRoot ? 1 : 0);
    if (level == 0)
        return;
    // The same centre as in buttonOf(), so the lines meet the button in its middle.
    const int centreX = row.left + (level - 1) * indent() + indent() / 2;
    const Node& node = *find(item);
    horizontal(centreX, row.left + level * indent(), centreY);
    // The upper half is left out only for the very first top-level item, and the lower half for a
    // last sibling, which turns the line into a corner.
    const bool above = node.previous || node.parent;
    vertical(centreX, above ? row.top : centreY, node.next ? row.bottom : centreY + 1);
    // The lines of ancestors that have siblings below pass through this row.
    int ancestorLevel = level - 1;
    // Moves one column left for each ancestor. Without root lines an item at depth 2 starts at
    // column 1 with its parent and stops before the top-level ancestor, which has no column.
    for (TreeItem up = node.parent; up && ancestorLevel > 0; up = parentOf(up), --ancestorLevel)
        if (find(up)->next)
            vertical(row.left + (ancestorLevel - 1) * indent() + indent() / 2, row.top, row.bottom);
}

void TreeView::paintRow(gfx::DeviceContext& context, TreeItem item, const gfx::Rect& row) const
{
    const Node& node = *find(item);
    const int level = depthOf(item) + ((style() & style::treeLinesAtRoot) ? 1 : 0);
    if (style() & style::treeHasLines)
        paintLines(context, item, row);
    // Drawn after the lines, so that its fill hides where they cross.
    if (showsButton(item)) {
        const gfx::Rect button = buttonOf(item, row);
        context.fillRect(button, solid(sysColor::window));
        context.frameRect(button, solid(sysColor::buttonShadow));
        const gfx::Brush ink = solid(sysColor::windowText);
        const int centreX = button.left + button.width() / 2, centreY = button.top + button.height() / 2;
        // Leaves a gap inside the frame: a button of 9 gets arms of 4 - 2 = 2, so strokes of 5
        // pixels.
        const int arm = button.width() / 2 - 2;
        context.fillRect(gfx::Rect { centreX - arm, centreY, centreX + arm + 1, centreY + 1 }, ink);
        // The upright stroke turns the minus into a plus while the item is closed.
        if (!(node.state & treeItemState::expanded))
            context.fillRect(gfx::Rect { centreX, centreY - arm, centreX + 1, centreY + arm + 1 }, ink);
    }
    int left = row.left + level * indent();
    const bool selected = item == selection_;
    if (images_) {
        // A negative selected image means the item keeps its usual one.
        const int image = selected && node.selectedImage >= 0 ? node.selectedImage : node.image;
        const gfx::Size size = images_->imageSize();
        images_->draw(context, image, { left, row.top + (row.height() - size.height) / 2 });
        left += size.width + 2;
    }
    const int padding = systemMetric(metric::edgeWidth);
    const gfx::Size textSize = context.measureText(node.text);
    // The highlight is only as wide as the text and its padding, cut at the row's edge: text of 40
    // with an edge of 2 gives 44.
    const gfx::Rect label { left, row.top, std::min(row.right, left + textSize.width + 2 * padding),
        row.bottom };
    gfx::ColorRef ink = systemColor(isEnabled() ? sysColor::windowText : sysColor::grayText);
    // Without the focus the selection shows only if the style asks for it, and then in a paler
    // fill with the ordinary text colour.
    if (selected && (hasFocus() || (style() & style::treeShowSelectionAlways))) {
        context.fillRect(label, solid(hasFocus() ? sysColor::highlight : sysColor::light3d));
        if (hasFocus())
            ink = systemColor(sysColor::highlightText);
    }
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(ink);
    gfx::Rect text { label.left + padding, label.top, label.right, label.bottom };
    context.drawText(
        node.text, text, gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
}

std::uint32_t TreeView::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::treeDeleteItem:
        return deleteItem(lParam) ? 1 : 0;
    case message::treeExpand:
        return expand(lParam, wParam) ? 1 : 0;
    case message::treeGetCount:
        return static_cast<std::uint32_t>(count());
    case message::treeGetNextItem:
        return nextItem(lParam, wParam);
    case message::treeSelectItem:
        // Only the caret relation selects; any other gives 0 and leaves the selection alone.
        return wParam == treeRelation::caret && selectItem(lParam) ? 1 : 0;
    case message::treeGetVisibleCount:
        return static_cast<std::uint32_t>(countPerPage());
    case message::treeEnsureVisible:
        return ensureVisible(lParam) ? 1 : 0;
    default:
        return Control::onMessage(message, wParam, lParam);
    }
}

void TreeView::describe(ipc::TreeNode& node) const
{
    Control::describe(node);
    syncRows();
    // Replaces whatever the base class put there with the rows now open.
    node.items.clear();
    node.selection.clear();
    // Rows beyond the limit are left out, and a selection among them is then not reported.
    const std::size_t reported = std::min<std::size_t>(rows_.size(), ipc::maxWireItems);
    for (std::size_t row = 0; row < reported; ++row) {
        node.items.push_back(find(rows_[row])->text);
        if (rows_[row] == selection_)
            node.selection.push_back(static_cast<std::int32_t>(row));
    }
    node.value = scroll_.top();
}

} // namespace kv::ui
