#pragma once

// A trackbar (slider): a thumb on a channel over a range, moved by taps on the channel (a page
// toward the tap), by dragging the thumb, and by the arrow keys (a line). Each move is told to the
// parent with the scroll message of the bar's direction (horizontal unless the vertical style is
// set): the scroll code in the low word, the position in the high word for the thumb codes, and
// the trackbar's window in the other parameter; the end of a move follows with the end code.
// The program's own position changes are not told.

#include "platform/ui/Control.h"

#include <optional>

namespace kv::ui {

namespace controlClass {
    inline constexpr std::u16string_view trackbar = u"msctls_trackbar32";
} // namespace controlClass

namespace style {
    inline constexpr std::uint32_t trackbarVertical = 0x0002;
} // namespace style

namespace message {
    inline constexpr std::uint32_t trackbarGetPosition = 0x0400;
    inline constexpr std::uint32_t trackbarGetMinimum = 0x0401;
    inline constexpr std::uint32_t trackbarGetMaximum = 0x0402;
    inline constexpr std::uint32_t trackbarSetPosition = 0x0405; // lParam the position
    inline constexpr std::uint32_t trackbarSetRange = 0x0406; // low word minimum, high word maximum
    inline constexpr std::uint32_t trackbarSetPageSize = 0x0415;
    inline constexpr std::uint32_t trackbarGetPageSize = 0x0416;
    inline constexpr std::uint32_t trackbarSetLineSize = 0x0417;
    inline constexpr std::uint32_t trackbarGetLineSize = 0x0418;
} // namespace message

class Trackbar : public Control {
public:
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setPosition(int position);
    int position() const { return position_; }
    // The previous size.
    int setLineSize(int size);
    int setPageSize(int size);
    int lineSize() const { return lineSize_; }
    int pageSize() const { return pageSize_; }

    bool takesFocus() const override { return true; }
    bool wantsKey(std::uint32_t key) const override;
    void describe(ipc::TreeNode& node) const override;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusMove(int x, int y) override;
    void onStylusUp(int x, int y) override;
    void onKeyDown(std::uint32_t key) override;
    void onKeyUp(std::uint32_t key) override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    bool vertical() const;
    // Along the channel: where the thumb's centre can go, in client coordinates.
    int travelStart() const;
    int travelLength() const;
    int thumbThickness() const;
    gfx::Rect thumbRect() const;
    int positionAt(int along) const;
    // Moves and tells the parent with `code`.
    void moveTo(int position, std::uint32_t code);
    void tellParent(std::uint32_t code);

    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int lineSize_ = 1;
    int pageSize_ = 20;
    // The thumb being dragged: the offset of the grab from the thumb's centre.
    std::optional<int> dragOffset_;
    bool paging_ = false;
};

} // namespace kv::ui
