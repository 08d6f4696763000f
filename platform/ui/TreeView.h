#pragma once

// A tree view: items with children, each with a text, an image (and another while selected) and a
// value of the program's own, shown as indented rows with expand buttons and lines. An item may
// show an expand button before it has children, so that a program fills it when it is first
// expanded. One item is selected at a time; the parent hears before and after each selection and
// expansion (and may refuse them) and of every item deleted. Only the rows in sight are drawn.

#include "platform/ui/Control.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RowScroll.h"
#include "platform/ui/TreeViewNumbers.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kv::ui {

struct TreeInsert {
    TreeItem parent = treeItem::root;
    // A sibling to follow, or treeItem::first, last or sort.
    TreeItem after = treeItem::last;
    std::u16string text;
    int image = -1;
    int selectedImage = -1;
    std::uint32_t param = 0;
    // Shows an expand button though the item has no children yet.
    bool hasButton = false;
};

// What a selection, expansion or deletion tells the parent. `action` is a treeAction for a
// selection and a treeExpand code for an expansion.
struct TreeViewNotify : NotifyHeader {
    std::uint32_t action = 0;
    TreeItem oldItem = 0;
    TreeItem newItem = 0;
    std::uint32_t oldParam = 0;
    std::uint32_t newParam = 0;
    std::uint32_t newState = 0;
};

class TreeView : public Control {
public:
    void setImageList(const ImageList* images);

    // The new item, or 0 when its parent or its sibling is not in the tree.
    TreeItem insertItem(const TreeInsert& insert);
    // The item and everything below it; treeItem::root empties the tree.
    bool deleteItem(TreeItem item);
    void deleteAllItems() { deleteItem(treeItem::root); }
    int count() const { return static_cast<int>(nodes_.size()); }

    // Collapses, expands or toggles; the parent may refuse an expansion or collapse it hears of
    // beforehand. False when refused or when nothing is there to expand.
    bool expand(TreeItem item, std::uint32_t code);
    // Selects (0 clears), scrolling it into view; the parent may refuse.
    bool selectItem(TreeItem item) { return select(item, treeAction::unknown); }
    TreeItem selection() const { return selection_; }
    // Opens its ancestors and scrolls it into view.
    bool ensureVisible(TreeItem item);

    // Walks: the first item at the top, an item's parent, first child and siblings; 0 for none.
    TreeItem nextItem(TreeItem item, std::uint32_t relation) const;
    TreeItem firstRoot() const { return firstRoot_; }
    TreeItem parentOf(TreeItem item) const;
    TreeItem childOf(TreeItem item) const;
    TreeItem nextSibling(TreeItem item) const;
    TreeItem previousSibling(TreeItem item) const;

    bool contains(TreeItem item) const { return nodes_.contains(item); }
    std::u16string itemText(TreeItem item) const;
    bool setItemText(TreeItem item, std::u16string text);
    std::uint32_t itemParam(TreeItem item) const;
    bool setItemParam(TreeItem item, std::uint32_t param);
    bool setItemImage(TreeItem item, int image, int selectedImage);
    std::uint32_t itemState(TreeItem item, std::uint32_t mask) const;
    bool hasButton(TreeItem item) const;
    bool setHasButton(TreeItem item, bool hasButton);

    // The rows shown with everything expanded as it is, and the first in sight.
    int rowCount() const;
    int topIndex() const;
    int countPerPage() const;
    // The item whose row is under a point of the control, or 0.
    TreeItem hitTest(gfx::Point point) const;
    int rowHeight() const { return rowHeight_; }
    int indent() const;

    bool takesFocus() const override { return true; }
    bool drawsOwnScrollBars() const override { return true; }
    bool wantsKey(std::uint32_t key) const override;
    void describe(ipc::TreeNode& node) const override;

protected:
    void onCreate() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusMove(int x, int y) override;
    void onStylusUp(int x, int y) override;
    void onKeyDown(std::uint32_t key) override;
    void onSetFocus(WindowId) override;
    void onKillFocus(WindowId) override;
    void onSize(int width, int height) override;
    void onFontChanged() override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    struct Node {
        TreeItem parent = 0;
        TreeItem firstChild = 0;
        TreeItem lastChild = 0;
        TreeItem previous = 0;
        TreeItem next = 0;
        std::u16string text;
        int image = -1;
        int selectedImage = -1;
        std::uint32_t param = 0;
        std::uint32_t state = 0;
        bool hasButton = false;
    };

    const Node* find(TreeItem item) const;
    Node* find(TreeItem item);
    void link(TreeItem item, TreeItem parent, TreeItem after);
    void unlink(TreeItem item);
    void erase(TreeItem item);
    int depthOf(TreeItem item) const;
    bool isBelow(TreeItem item, TreeItem ancestor) const;
    bool showsButton(TreeItem item) const;
    bool select(TreeItem item, std::uint32_t action);
    std::uint32_t notify(std::uint32_t code, std::uint32_t action, TreeItem oldItem, TreeItem newItem);
    void layOut();
    // The rows changed: they are listed again before they are next needed.
    void rowsChanged();
    // Lists the rows again when they changed, and fits the scrolling to them.
    void syncRows() const;
    int rowIndexOf(TreeItem item) const;
    gfx::Rect inner() const;
    gfx::Rect rowArea() const;
    gfx::Rect barArea() const;
    gfx::Rect rowOf(TreeItem item) const;
    // The expand button of an item on a row.
    gfx::Rect buttonOf(TreeItem item, const gfx::Rect& row) const;
    void paintRow(gfx::DeviceContext& context, TreeItem item, const gfx::Rect& row) const;
    void paintLines(gfx::DeviceContext& context, TreeItem item, const gfx::Rect& row) const;

    std::unordered_map<TreeItem, Node> nodes_;
    TreeItem firstRoot_ = 0;
    TreeItem lastRoot_ = 0;
    TreeItem selection_ = 0;
    TreeItem nextId_ = 1;
    const ImageList* images_ = nullptr;
    int rowHeight_ = 0;
    bool tapped_ = false;
    // The rows in order, made when needed: a big folder expands at the cost of one listing.
    mutable std::vector<TreeItem> rows_;
    mutable bool rowsStale_ = true;
    mutable RowScroll scroll_;
};

} // namespace kv::ui
