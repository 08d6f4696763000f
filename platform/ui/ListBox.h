#pragma once

// A list box: rows of text, one of them selected (or none), in order or sorted, with a vertical
// scroll bar when the rows do not fit and the style asks for one. A tap or the up and down keys
// select a row; with the notify style the parent hears of each change of selection made so, and of
// focus. The program's own calls (and the list messages) change the selection without a word.

#include "platform/ui/Control.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/ScrollBar.h"

#include <optional>
#include <string>

namespace kv::ui {

class ListBox : public Control {
public:
    ListBox() = default;

    int addString(std::u16string text);
    // Before `index`, or at the end for -1; the new row's index, or listError.
    int insertString(int index, std::u16string text);
    // The rows left, or listError for an index that is not there.
    int deleteString(int index);
    void resetContent();
    int count() const { return rows_.count(); }
    std::u16string text(int index) const { return rows_.text(index); }

    // -1 for none.
    int currentSelection() const { return rows_.selection(); }
    // Selects and scrolls the row into view; -1 clears. listError for an index that is not there
    // (and for -1, as the handheld answers, though the selection is cleared).
    int setCurrentSelection(int index);
    int topIndex() const { return rows_.top(); }
    // listError for an index that is not there.
    int setTopIndex(int index);
    int itemHeight() const;
    // Rows that fit in the list whole (at least one).
    int visibleRows() const;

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
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    bool notifies() const;
    // The rows' area and the scroll bar's (empty when there is none), inside the frame.
    gfx::Rect rowArea() const;
    gfx::Rect scrollArea() const;
    bool showsScrollBar() const;
    void syncScrollBar();
    // A selection the user made: changes it, scrolls to it, tells the parent.
    void userSelect(int row);
    void scrollBy(std::uint32_t code);

    ListRows rows_;
    ScrollBar scrollBar_ { true };
    // The thumb being dragged: where it was taken and the top row then.
    std::optional<std::pair<gfx::Point, int>> thumbDrag_;
    bool selecting_ = false;
};

} // namespace kv::ui
