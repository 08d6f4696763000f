/*
 * Paints the button with a keyboard glyph that follows the panel's state, and flips that state
 * through the shell on stylus up.
 */
#include "emulator/rom/shell/InputButton.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"

namespace kv::rom {

void InputButton::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    // Painting starts at the window's own zero, so only the layout's size is used.
    const gfx::Rect area { 0, 0, shell_.layout().inputButton.width(), shell_.layout().inputButton.height() };
    context.fillRect(area, gfx::Brush::solid(art::barColor));
    art::drawKeyboardGlyph(context, area, shell_.inputPanelUp(), shell_.dpi());
}

void InputButton::onStylusUp(int, int)
{
    shell_.toggleInputPanel();
}

} // namespace kv::rom
