#pragma once

// The rows of a list box or of a combo box's list: texts in order (sorted on insertion when asked),
// the selected row (-1 for none), the first row shown, and how rows are drawn and hit. The controls
// that show a list own one and add their frame, scroll bar and notifications.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/ipc/Protocol.h"

#include <string>
#include <vector>

namespace kv::ui {

class ListRows {
public:
    explicit ListRows(bool sorted = false)
        : sorted_(sorted)
    {
    }

    int count() const { return static_cast<int>(texts_.size()); }
    const std::vector<std::u16string>& texts() const { return texts_; }
    // The row's text; empty for a row that is not there.
    std::u16string text(int row) const;

    // The new row's index: at the end, or in order for a sorted list.
    int add(std::u16string text);
    // Before `row`, or at the end for -1; -1 when `row` is beyond the end.
    int insert(int row, std::u16string text);
    // The rows left, or -1 when `row` is not there. The selection stays on its row.
    int remove(int row);
    void clear();

    int selection() const { return selection_; }
    // -1 clears; false (nothing changes) for a row that is not there.
    bool select(int row);
    int top() const { return top_; }
    // Kept within the rows; false for a row that is not there.
    bool setTop(int row, int visibleRows);
    // Scrolls the least that brings `row` into a window of `visibleRows` rows.
    void ensureVisible(int row, int visibleRows);

    // The row height for a font: its text height and a little air.
    static int rowHeight(const gfx::Font& font);
    // The row under a point of `area` (rows drawn from its top), or -1.
    int rowAt(const gfx::Rect& area, int rowHeight, gfx::Point point) const;
    // The rows as items and the selected row as selection, for the control tree.
    void describe(ipc::TreeNode& node) const;
    // Draws the rows from top() down that fit whole; the selected row in the selection colours.
    void paint(gfx::DeviceContext& context, const gfx::Rect& area, int rowHeight, bool enabled) const;

private:
    bool sorted_;
    std::vector<std::u16string> texts_;
    int selection_ = -1;
    int top_ = 0;
};

} // namespace kv::ui
