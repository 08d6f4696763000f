#pragma once

// A drop-down-list combo box: a field showing the selected text with a drop button at its right,
// and a list of the texts that opens below the field when the field is tapped. As on the handheld,
// the height the combo box is laid out with is its height when open: closed, it keeps only the
// field's height (one row of its font). Choosing a row of the open list selects it and closes the
// list; tapping the field again, or the focus going elsewhere, closes it unchanged. The up and down
// keys change the selection without opening it. The parent hears of each selection the user makes,
// and of the list opening and closing; the program's own calls are not told.

#include "platform/ui/Control.h"
#include "platform/ui/ListRows.h"

#include <optional>
#include <string>

namespace kv::ui {

class ComboBox : public Control {
public:
    int addString(std::u16string text);
    // Before `index`, or at the end for -1; the new row's index, or listError.
    int insertString(int index, std::u16string text);
    // The rows left, or listError.
    int deleteString(int index);
    void resetContent();
    int count() const { return rows_.count(); }
    std::u16string text(int index) const { return rows_.text(index); }

    int currentSelection() const { return rows_.selection(); }
    // -1 clears (and answers listError, as the handheld does); listError for an index not there.
    int setCurrentSelection(int index);
    bool droppedDown() const { return dropped_; }
    void showDropDown(bool dropDown);

    bool takesFocus() const override { return true; }
    bool drawsOwnScrollBars() const override { return true; }
    bool wantsKey(std::uint32_t key) const override;
    void describe(ipc::TreeNode& node) const override;

protected:
    void onCreate() override;
    void onSize(int width, int height) override;
    void onFontChanged() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusMove(int x, int y) override;
    void onStylusUp(int x, int y) override;
    void onKeyDown(std::uint32_t key) override;
    void onKillFocus(WindowId) override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    int fieldHeight() const;
    // Closed: the field's height for the font.
    void fitField();
    gfx::Rect fieldRect() const;
    gfx::Rect buttonRect() const;
    gfx::Rect listRect() const;
    // A selection the user made: selects, tells the parent.
    void userSelect(int row);
    void drawDropButton(gfx::DeviceContext& context) const;

    ListRows rows_;
    // The height laid out for the open list, field included.
    int droppedHeight_ = 0;
    bool dropped_ = false;
    // Where it stood in its parent's z-order before it opened over its neighbours.
    std::size_t closedZPosition_ = 0;
    bool fieldPressed_ = false;
    // The row under the stylus while the list is open.
    int tracked_ = -1;
    bool resizing_ = false;
};

} // namespace kv::ui
