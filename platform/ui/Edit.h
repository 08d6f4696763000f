#pragma once

// An edit control: one line of text typed from keys and the input panel, with a caret. Styles:
// password (shown as the mask character), digits only, read-only, and horizontal auto-scroll
// (without it, a single line takes no more than fits). The text limit counts characters. The parent
// hears of focus, of changes and of text refused at the limit.

#include "platform/ui/Control.h"

#include <cstddef>

namespace kv::ui {

class Edit : public Control {
public:
    static constexpr std::size_t defaultLimit = 30000;

    // Replaces the text; the caret goes to the start.
    bool setText(const std::u16string& text) override;
    // 0 restores the default limit.
    void setLimit(std::size_t characters);
    std::size_t limit() const { return limit_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setPasswordChar(char16_t mask);
    std::size_t caret() const { return caret_; }
    // The first character shown: what horizontal scrolling has moved out of sight on the left.
    std::size_t firstVisible() const { return firstVisible_; }
    // The text as it is shown (masked for passwords).
    std::u16string shownText() const;

    bool takesFocus() const override { return true; }
    void describe(ipc::TreeNode& node) const override;

protected:
    // A control object made again starts afresh.
    void onCreate() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onChar(char16_t character) override;
    void onKeyDown(std::uint32_t key) override;
    void onStylusDown(int x, int y) override;
    void onSetFocus(WindowId) override;
    void onKillFocus(WindowId) override;
    void onSize(int, int) override { scrollToCaret(); }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    bool isPassword() const;
    // Width in pixels of shown characters [from, to) in the control's font.
    int shownWidth(std::size_t from, std::size_t to) const;
    int innerWidth() const;
    // Puts the new text in place when the styles allow it; false when refused.
    bool changeText(std::u16string text, std::size_t caret);
    void scrollToCaret();

    std::size_t limit_ = defaultLimit;
    std::size_t caret_ = 0;
    std::size_t firstVisible_ = 0;
    char16_t mask_ = u'*';
};

} // namespace kv::ui
