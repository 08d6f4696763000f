/*
 * Keeps the texts of a list with its selected row and top row, and does their arithmetic, hit
 * testing and painting. The selection is -1 or an existing row, and insert and remove shift it so
 * that it follows its text. The number of visible rows is not stored: callers pass the current one
 * to setTop and ensureVisible.
 */
#include "platform/ui/ListRows.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

namespace kv::ui {

namespace {

    // Sorted lists order their texts as the handheld compares them, ignoring case.
    bool lessIgnoringCase(std::u16string_view a, std::u16string_view b)
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return kernel::detail::foldCase(x) < kernel::detail::foldCase(y); });
    }

} // namespace

std::u16string ListRows::text(int row) const
{
    return row >= 0 && row < count() ? texts_[static_cast<std::size_t>(row)] : std::u16string {};
}

int ListRows::add(std::u16string text)
{
    if (!sorted_)
        return insert(-1, std::move(text));
    // The binary search relies on texts_ being in folded order. Equal texts go after those
    // present: adding BEE to Ant, bee gives row 2.
    const auto at = std::upper_bound(texts_.begin(), texts_.end(), text,
        [](const std::u16string& a, const std::u16string& b) { return lessIgnoringCase(a, b); });
    return insert(static_cast<int>(at - texts_.begin()), std::move(text));
}

int ListRows::insert(int row, std::u16string text)
{
    if (row < -1 || row > count())
        return -1;
    const int at = row == -1 ? count() : row;
    texts_.insert(texts_.begin() + at, std::move(text));
    // A row put at or before the selected one pushes it down; no selection, -1, is below any
    // position and stays.
    if (selection_ >= at)
        ++selection_;
    return at;
}

int ListRows::remove(int row)
{
    if (row < 0 || row >= count())
        return -1;
    texts_.erase(texts_.begin() + row);
    if (selection_ == row)
        selection_ = -1;
    else if (selection_ > row)
        --selection_;
    // The page size is unknown here, so top_ is only kept on an existing row, or 0 when the list
    // is empty.
    top_ = std::clamp(top_, 0, std::max(0, count() - 1));
    return count();
}

void ListRows::clear()
{
    texts_.clear();
    selection_ = -1;
    top_ = 0;
}

bool ListRows::select(int row)
{
    if (row < -1 || row >= count())
        return false;
    selection_ = row;
    return true;
}

bool ListRows::setTop(int row, int visibleRows)
{
    // An empty list accepts row 0, so its top can still be set.
    if (row < 0 || row >= std::max(1, count()))
        return false;
    // Stops at the last full page: 10 rows with 4 visible turn row 8 into 6.
    top_ = std::clamp(row, 0, std::max(0, count() - std::max(1, visibleRows)));
    return true;
}

void ListRows::ensureVisible(int row, int visibleRows)
{
    if (row < 0 || row >= count())
        return;
    // Moves top_ just enough: with 4 rows visible from row 2, asking for row 7 gives 7 - 4 + 1 =
    // 4.
    const int rows = std::max(1, visibleRows);
    if (row < top_)
        top_ = row;
    else if (row >= top_ + rows)
        top_ = row - rows + 1;
}

void ListRows::describe(ipc::TreeNode& node) const
{
    node.items = texts_;
    node.selection.clear();
    if (selection_ >= 0)
        node.selection.push_back(selection_);
}

int ListRows::rowHeight(const gfx::Font& font)
{
    gfx::DeviceContext measure = gfx::DeviceContext::createCompatible(nullptr);
    if (font)
        measure.selectFont(font);
    return measure.textMetrics().height + 2 * systemMetric(metric::borderHeight);
}

int ListRows::rowAt(const gfx::Rect& area, int rowHeight, gfx::Point point) const
{
    if (!area.contains(point) || rowHeight <= 0)
        return -1;
    // With top_ at 3 and 14-pixel rows, a point 30 pixels down is in row 3 + 2 = 5.
    const int row = top_ + (point.y - area.top) / rowHeight;
    return row < count() ? row : -1;
}

void ListRows::paint(gfx::DeviceContext& context, const gfx::Rect& area, int rowHeight, bool enabled) const
{
    if (rowHeight <= 0)
        return;
    const int padding = systemMetric(metric::edgeWidth);
    // Whole rows only, as a list shows them.
    for (int row = top_, y = area.top; row < count() && y + rowHeight <= area.bottom; ++row, y += rowHeight) {
        const gfx::Rect band { area.left, y, area.right, y + rowHeight };
        const bool selected = row == selection_;
        // The band goes down before the text, whose transparent background lets it show.
        if (selected)
            context.fillRect(band, gfx::Brush::solid(systemColor(sysColor::highlight)));
        context.setBackgroundMode(gfx::BackgroundMode::Transparent);
        context.setTextColor(systemColor(!enabled ? sysColor::grayText
                : selected                        ? sysColor::highlightText
                                                  : sysColor::windowText));
        gfx::Rect textArea { band.left + padding, band.top, band.right - padding, band.bottom };
        context.drawText(texts_[static_cast<std::size_t>(row)], textArea,
            gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
    }
}

} // namespace kv::ui
