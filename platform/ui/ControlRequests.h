#pragma once

// The records controls hand their parent with a message (through MessagePayload): the header of a
// notify message, an owner-draw request and a colour request.

#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>

namespace kv::ui {

class Control;

// Leads every notify record; bigger controls' records start with one.
struct NotifyHeader {
    WindowId from = 0;
    std::uint32_t controlId = 0;
    std::uint32_t code = 0;
};

// Asks the parent to draw an owner-drawn control (or one of its items) into `context`, whose
// origin is the control's top-left; `rect` is the control's client rectangle.
struct DrawItemRequest {
    std::uint32_t controlType = 0; // ownerDraw::button, ...
    std::uint32_t controlId = 0;
    std::uint32_t itemId = 0;
    std::uint32_t action = 0; // ownerDraw::drawEntire, ...
    std::uint32_t state = 0; // ownerDraw::selected | disabled | focus ...
    Control* control = nullptr;
    gfx::DeviceContext* context = nullptr;
    gfx::Rect rect;
    std::uint32_t itemData = 0;
};

// Asks the parent how to colour a control (or, for colorDialog, the dialog itself) before it is
// painted: the parent may set the context's text colour and background mode and give a brush for
// the background. A parent that leaves `brush` null gets the system's colours.
struct ColorRequest {
    gfx::DeviceContext* context = nullptr;
    Control* control = nullptr; // nullptr for the dialog's own background
    gfx::Brush brush;
};

} // namespace kv::ui
