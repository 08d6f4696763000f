/*
 * Draws the panel as a keyboard or a letter pad and turns stylus taps into characters for the
 * shell. Painting and hit testing both build the keys afresh from the shell's current layout, so
 * they agree on where a key lies. Shift is a one-shot latch: its own key toggles it, and the next
 * typed key drops it. State messages from programs are passed on to the shell, which also answers
 * whether the panel is up.
 */
#include "emulator/rom/shell/InputPanel.h"

#include "emulator/rom/shell/DeviceShell.h"
#include "emulator/rom/shell/ShellArt.h"

#include "platform/gfx/Brush.h"
#include "platform/shell/InputMethods.h"

#include <algorithm>

namespace kv::rom {

std::vector<KeyboardKey> InputPanel::keys() const
{
    return keyboardKeys(shell_.layout().keyboard);
}

bool InputPanel::keyboardCurrent() const
{
    // No current method counts as the keyboard, so the panel can type before one is chosen.
    const auto current = shell::currentInputMethod();
    return !current || current == shell::classIdFromString(shell::keyboardInputMethod);
}

void InputPanel::onPaint(gfx::DeviceContext& context, const gfx::Rect&)
{
    const int dpi = shell_.dpi();
    const gfx::Rect panel { 0, 0, shell_.layout().inputPanel.width(), shell_.layout().inputPanel.height() };
    context.fillRect(panel, gfx::Brush::solid(art::panelColor));
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(art::todayText);
    const unsigned centred
        = gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::Center | gfx::text::NoPrefix;
    if (!keyboardCurrent()) {
        // The letter pad: a writing area with its baseline.
        const int margin = scaled(6, dpi);
        gfx::Rect pad { margin, margin, panel.right - margin, panel.bottom - margin };
        context.fillRect(pad, gfx::Brush::solid(art::keyColor));
        context.frameRect(pad, gfx::Brush::solid(art::keyEdge));
        const int baseline = pad.top + pad.height() * 2 / 3;
        context.fillRect({ pad.left + margin, baseline, pad.right - margin, baseline + 1 },
            gfx::Brush::solid(art::keyEdge));
        context.selectFont(art::shellFont(10, false, dpi));
        context.setTextColor(art::todayDetail);
        gfx::Rect label { pad.left, baseline, pad.right, pad.bottom };
        context.drawText(u"Write letters here", label, centred);
        return;
    }
    context.selectFont(art::shellFont(11, false, dpi));
    // At least one pixel, so the faces of neighbouring keys stay apart.
    const int gap = std::max(1, scaled(1, dpi));
    for (const KeyboardKey& key : keys()) {
        gfx::Rect face { key.rect.left + gap, key.rect.top + gap, key.rect.right - gap,
            key.rect.bottom - gap };
        const bool held = key.kind == KeyKind::shift && shifted_;
        context.fillRect(face, gfx::Brush::solid(held ? art::keyHeld : art::keyColor));
        context.frameRect(face, gfx::Brush::solid(art::keyEdge));
        context.drawText(keyLabel(key, shifted_), face, centred);
    }
}

void InputPanel::onStylusDown(int x, int y)
{
    if (!keyboardCurrent())
        return;
    const auto all = keys();
    // keyAt returns a pointer into its vector, so the keys must stay in a local while that pointer
    // is used.
    const KeyboardKey* key = keyAt(all, { x, y });
    if (!key)
        return;
    if (key->kind == KeyKind::shift) {
        shifted_ = !shifted_;
    } else {
        shell_.type(typedCharacter(*key, shifted_));
        // Without shift no label has changed, so there is nothing to repaint.
        if (!shifted_)
            return;
        shifted_ = false;
    }
    invalidate();
}

std::uint32_t InputPanel::onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t)
{
    if (message != shell_.messages().inputPanelState)
        return 0;
    // A wParam of zero lowers the panel; other values raise it.
    shell_.setInputPanel(wParam != 0);
    return 1;
}

} // namespace kv::rom
