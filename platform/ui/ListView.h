#pragma once

// A list view in report mode: rows of items under a header of columns, each item with a text per
// column, an image from the small-icon list, a state (selected, focused, check box) and a value of
// the program's own. Only the rows in sight are drawn, so a folder of thousands of files lists
// fast. Taps, drags and keys select; the parent hears of every change of an item's state, of taps
// on the list and on column titles, and may colour each cell through custom drawing.

#include "platform/gfx/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RowScroll.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::ui {

struct ListViewColumn {
    std::u16string title;
    int width = 0;
    std::uint32_t format = 0; // columnFormat::left, right or center
    // An image of the header's image list drawn at the right of the title; -1 for none.
    int image = -1;
};

// What an item change, a tap or a column click tells the parent (notify codes listViewItemChanged,
// click, listViewColumnClick, ...).
struct ListViewNotify : NotifyHeader {
    int item = -1;
    int subItem = 0;
    std::uint32_t newState = 0;
    std::uint32_t oldState = 0;
    std::uint32_t param = 0;
    gfx::Point action;
};

// A custom-draw request: the parent may set the colours of an item or of one of its cells. Its
// answer at the paint stage says whether it wants to hear of each item, at the item stage whether
// of each cell.
struct ListViewCustomDraw : NotifyHeader {
    std::uint32_t stage = 0;
    gfx::DeviceContext* context = nullptr;
    gfx::Rect rect;
    int item = -1;
    int subItem = 0;
    std::uint32_t itemState = 0;
    std::uint32_t param = 0;
    gfx::ColorRef textColor = 0;
    gfx::ColorRef textBackground = 0;
};

class ListView : public Control {
public:
    // Answers below 0 put the first item first.
    using Compare = std::function<int(std::uint32_t param1, std::uint32_t param2)>;

    std::uint32_t extendedStyle() const { return extendedStyle_; }
    void setExtendedStyle(std::uint32_t style);
    // The small icons of the items; the list does not own them and they must outlive it.
    void setImageList(const ImageList* images);
    // The images column titles may show.
    void setHeaderImageList(const ImageList* images);

    // Before `index` (the end when beyond); the new column's index, or -1.
    int insertColumn(int index, const ListViewColumn& column);
    bool deleteColumn(int index);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    std::optional<ListViewColumn> column(int index) const;
    bool setColumnWidth(int index, int width);
    bool setColumnImage(int index, int image);

    // Before `index` (the end when beyond); the new item's index, or -1 when index is negative.
    int insertItem(int index, std::u16string text, int image = -1, std::uint32_t param = 0);
    bool deleteItem(int item);
    void deleteAllItems();
    int itemCount() const { return static_cast<int>(items_.size()); }
    // Column 0 is the item's own text; empty for what is not there.
    std::u16string itemText(int item, int subItem = 0) const;
    bool setItemText(int item, int subItem, std::u16string text);
    int itemImage(int item) const;
    bool setItemImage(int item, int image);
    std::uint32_t itemParam(int item) const;
    bool setItemParam(int item, std::uint32_t param);
    std::uint32_t itemState(int item, std::uint32_t mask) const;
    // The bits of `mask` become those of `state`; item -1 is every item. A single-selection list
    // keeps one selected item and every list one focused item. The parent hears of each change.
    bool setItemState(int item, std::uint32_t state, std::uint32_t mask);
    bool isChecked(int item) const;
    bool setChecked(int item, bool check);

    // The next item after `start` (-1: from the first) with the states of `flags`; -1 when none.
    int nextItem(int start, std::uint32_t flags) const;
    int selectedCount() const;
    std::vector<int> selectedItems() const;
    // Orders the items by their values; selection and focus move with their items.
    bool sortItems(const Compare& compare);

    int topIndex() const { return scroll_.top(); }
    int countPerPage() const;
    bool ensureVisible(int item);
    // The item under a point of the control, or -1.
    int hitTest(gfx::Point point) const;
    int rowHeight() const { return rowHeight_; }
    int headerHeight() const;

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
    struct Item {
        std::vector<std::u16string> texts;
        int image = -1;
        std::uint32_t state = 0;
        std::uint32_t param = 0;
    };

    bool hasItem(int item) const { return item >= 0 && item < itemCount(); }
    bool singleSelection() const;
    // Inside the frame: the header, the rows and the scroll bar beside the rows.
    gfx::Rect inner() const;
    gfx::Rect headerArea() const;
    gfx::Rect rowArea() const;
    gfx::Rect barArea() const;
    // Where the check box of a row is, when there are check boxes.
    gfx::Rect checkBoxOf(const gfx::Rect& row) const;
    // Where an item's row is drawn with the current scrolling.
    gfx::Rect rowOf(int item) const;
    int columnAt(int x) const;
    void layOut();
    void changeState(int item, std::uint32_t state, std::uint32_t mask);
    std::uint32_t notify(std::uint32_t code, int item, int subItem = 0, gfx::Point at = {});
    // A tap's choice: the item alone, or (dragging in a multi-selection list) the run from the anchor.
    void userSelect(int item, bool extend);
    void paintHeader(gfx::DeviceContext& context) const;
    void paintRow(gfx::DeviceContext& context, int item, const gfx::Rect& row, bool notifyCells);
    void paintCell(gfx::DeviceContext& context, int item, int subItem, const gfx::Rect& cell,
        const ListViewCustomDraw& colours) const;
    std::uint32_t customDraw(ListViewCustomDraw& request);

    std::vector<ListViewColumn> columns_;
    std::vector<Item> items_;
    std::uint32_t extendedStyle_ = 0;
    const ImageList* images_ = nullptr;
    const ImageList* headerImages_ = nullptr;
    RowScroll scroll_;
    int rowHeight_ = 0;
    int anchor_ = -1;
    int pressedColumn_ = -1;
    bool selecting_ = false;
    bool rowTap_ = false;
};

} // namespace kv::ui
