#pragma once

// The vertical scrolling of a control that shows rows of equal height (list view, tree view): the
// first row shown, kept so that the last page stays full, and the scroll bar beside the rows with
// what its arrows, track and thumb do to that row.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/ScrollBar.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace kv::ui {

class RowScroll {
public:
    int top() const { return top_; }
    int rows() const { return rows_; }
    int visibleRows() const { return visible_; }
    // The rows there are and how many fit whole; the top row stays within them.
    void setRows(int rows, int visibleRows);
    // Kept within the rows; true when the top row changed.
    bool setTop(int row);
    // Scrolls the least that shows `row` whole; true when the top row changed.
    bool ensureVisible(int row);
    // The rows do not all fit: the bar is shown.
    bool needsBar() const { return rows_ > visible_; }
    // A scroll code (line, page, top, bottom); true when the top row changed.
    bool scroll(std::uint32_t code);

    // The stylus on the bar drawn in `bar`: true when the bar took it (a scroll or a thumb drag).
    bool stylusDown(const gfx::Rect& bar, gfx::Point point, bool& moved);
    // While the thumb is dragged; true when the top row changed.
    bool stylusMove(const gfx::Rect& bar, gfx::Point point);
    bool dragging() const { return drag_.has_value(); }
    void stylusUp() { drag_.reset(); }

    void paint(gfx::DeviceContext& context, const gfx::Rect& bar) const;

private:
    void syncBar();

    ScrollBar bar_ { true };
    int rows_ = 0;
    int visible_ = 1;
    int top_ = 0;
    // Where the thumb was taken and the top row then.
    std::optional<std::pair<gfx::Point, int>> drag_;
};

} // namespace kv::ui
