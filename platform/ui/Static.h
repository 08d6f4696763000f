#pragma once

// A static control: a label (left, centred or right, wrapped over several lines unless it is the
// no-wrap kind), an icon or a bitmap. A label lets taps through to what lies beneath unless it has
// the notify style; then a tap on it sends a click command to the parent.

#include "platform/ui/Control.h"
#include "platform/ui/Icon.h"

#include <optional>

namespace kv::ui {

class Static : public Control {
public:
    // The image of an icon or bitmap static, instead of the one its resource number names.
    void setIcon(const Icon& icon);
    void setBitmap(const gfx::Bitmap& bitmap);

    bool acceptsStylus() const override;
    void refreshFromTemplate(const DialogItem& item) override;

protected:
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusDown(int x, int y) override;
    void onStylusUp(int x, int y) override;

private:
    bool showsImage() const;
    void paintImage(gfx::DeviceContext& context, const gfx::Rect& area) const;

    std::optional<Icon> icon_;
    std::optional<gfx::Bitmap> bitmap_;
    bool pressed_ = false;
};

} // namespace kv::ui
