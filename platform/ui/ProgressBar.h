#pragma once

// A progress bar: a range and a position in it, shown as the filled part of a framed bar.
// Positions outside the range are pulled into it.

#include "platform/ui/Control.h"

namespace kv::ui {

namespace controlClass {
    inline constexpr std::u16string_view progressBar = u"msctls_progress32";
} // namespace controlClass

namespace message {
    inline constexpr std::uint32_t progressSetRange = 0x0401; // low word minimum, high word maximum
    inline constexpr std::uint32_t progressSetPosition = 0x0402;
    inline constexpr std::uint32_t progressDeltaPosition = 0x0403;
    inline constexpr std::uint32_t progressSetRange32 = 0x0406;
    inline constexpr std::uint32_t progressGetPosition = 0x0408;
} // namespace message

class ProgressBar : public Control {
public:
    // The previous range, minimum in the low word and maximum in the high word.
    std::uint32_t setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // The previous position.
    int setPosition(int position);
    int position() const { return position_; }

    bool acceptsStylus() const override { return false; }
    void describe(ipc::TreeNode& node) const override;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
};

} // namespace kv::ui
