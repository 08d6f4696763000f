/*
 * Tracks the first visible row of a list and mirrors it into a ScrollBar. Codes, taps, drags and
 * ensureVisible all go through setTop, which clamps the row, updates the bar and reports whether
 * anything changed, so the owner knows when to repaint. A drag runs from stylusDown on the thumb
 * through stylusMove until stylusUp clears it.
 */
#include "platform/ui/RowScroll.h"

#include <algorithm>

namespace kv::ui {

void RowScroll::setRows(int rows, int visibleRows)
{
    rows_ = std::max(0, rows);
    visible_ = std::max(1, visibleRows);
    setTop(top_);
    // Needed even after setTop, which returns early without updating the bar when the top row
    // stays the same, although the row counts may have changed.
    syncBar();
}

bool RowScroll::setTop(int row)
{
    // With 20 rows and 8 visible the top row is at most 12; when all rows fit it is 0.
    const int top = std::clamp(row, 0, std::max(0, rows_ - visible_));
    if (top == top_)
        return false;
    top_ = top;
    syncBar();
    return true;
}

bool RowScroll::ensureVisible(int row)
{
    if (row < 0 || row >= rows_)
        return false;
    if (row < top_)
        return setTop(row);
    // Puts the row last on the page: row 10 with 8 visible gives top 3, showing rows 3 to 10.
    if (row >= top_ + visible_)
        return setTop(row - visible_ + 1);
    return false;
}

bool RowScroll::scroll(std::uint32_t code)
{
    switch (code) {
    case scrollCode::lineUp:
        return setTop(top_ - 1);
    case scrollCode::lineDown:
        return setTop(top_ + 1);
    case scrollCode::pageUp:
        return setTop(top_ - visible_);
    case scrollCode::pageDown:
        return setTop(top_ + visible_);
    case scrollCode::top:
        return setTop(0);
    case scrollCode::bottom:
        // Deliberately past the end; setTop pulls it back to the last full page.
        return setTop(rows_);
    default:
        return false;
    }
}

bool RowScroll::stylusDown(const gfx::Rect& bar, gfx::Point point, bool& moved)
{
    moved = false;
    if (!needsBar())
        return false;
    const auto code = bar_.hitTest(bar, point);
    if (!code)
        return false;
    // Taking the thumb only records the start and scrolls nothing, so moved stays false while the
    // tap still counts as taken.
    if (*code == scrollCode::thumbTrack)
        drag_ = std::pair { point, top_ };
    else
        moved = scroll(*code);
    return true;
}

bool RowScroll::stylusMove(const gfx::Rect& bar, gfx::Point point)
{
    return drag_ && setTop(bar_.positionForDrag(bar, drag_->first, point, drag_->second));
}

void RowScroll::paint(gfx::DeviceContext& context, const gfx::Rect& bar) const
{
    bar_.paint(context, bar);
}

void RowScroll::syncBar()
{
    // The bar's maximum is the last row's index, not the row count: 20 rows with a page of 8 give
    // 19 - 8 + 1 = 12, the same limit setTop uses.
    bar_.setInfo(ScrollInfo {
        scrollInfoMask::all, 0, std::max(0, rows_ - 1), static_cast<unsigned>(visible_), top_, 0 });
}

} // namespace kv::ui
