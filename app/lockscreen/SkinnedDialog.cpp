/*
 * Gives dialogs their full-screen placement, skin drawing, control backgrounds, title, orientation
 * tracking and command bar. Layout tables drive both the moving of controls and the drawing of
 * images, each record being scaled to pixels on the way. Once MakeFullScreen has run, a setting
 * change sizes the command bar and then fits the dialog to the screen again. Control brushes are
 * built ahead by buildControlBrushes and handed out whenever a control asks for its colours.
 * Orientation is followed only after recordOrientation has been called once.
 */
#include "app/lockscreen/SkinnedDialog.h"

#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinStore.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/RasterOp.h"
#include "platform/shell/ShellCalls.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv {

namespace {

    constexpr std::uint32_t fullScreenFlags = shell::hideTaskBar | shell::hideStartIcon;
    constexpr std::uint32_t horizontalScrollStyle = 0x00100000;
    constexpr std::uint32_t verticalScrollStyle = 0x00200000;
    constexpr gfx::ColorRef titleColour = 0x009C0000;
    constexpr int titleMargin = 8;
    constexpr int titleStripHeight = 22;

    gfx::Font makeDialogFont()
    {
        const int dpiY = displayDpi().y;
        // Adding 48 before dividing by 96 rounds to the nearest pixel: at 120 dpi, (1320 + 48) /
        // 96 gives 14, where plain division would give 13. The minus sign asks for a character
        // height rather than a cell height.
        return gfx::Font::create(gfx::FontDescription {
            u"Tahoma", -((11 * dpiY + 48) / 96), 700, false, gfx::FontQuality::Default, 0x20 });
    }

} // namespace

SkinnedDialog::SkinnedDialog(const ui::DialogTemplate& layout)
    : ui::Dialog(layout)
    , dialogFont_(makeDialogFont())
    , titleHeight_(ScaleY(titleStripHeight))
{
}

void SkinnedDialog::MakeFullScreen(bool hideInputButton)
{
    const std::uint32_t flags = fullScreenFlags | (hideInputButton ? shell::hideInputButton : 0);
    const auto toFront = [this, flags] {
        ui::setForegroundWindow(id());
        shell::fullScreen(id(), flags);
    };
    shell::forceInputPanelDown(id());
    toFront();

    // A full-screen dialog never scrolls.
    if (style() & (horizontalScrollStyle | verticalScrollStyle))
        ui::setWindowLong(
            id(), ui::windowLong::style, style() & ~(horizontalScrollStyle | verticalScrollStyle));

    // Worked out once, before any move. With a visible command bar the window is placed in any
    // case; without one it is moved only when its client size differs from the wanted size.
    const gfx::Rect wanted = fullScreenArea();
    if (commandBar_.alive() && commandBar_.isVisible())
        ui::setWindowPos(id(), ui::position::topMost, wanted, 0);
    if (clientRect().width() != wanted.width() || clientRect().height() != wanted.height()) {
        ui::setWindowPos(id(), ui::position::topMost, wanted, 0);
        // Fronting and the shell flags are applied again after the resize, and once more below
        // whether or not there was one.
        toFront();
    }
    toFront();
    closeReminderPopup();
    // Set last, so onSettingChange starts refitting the dialog only once it has been placed here.
    fullScreen_ = true;
}

gfx::Rect SkinnedDialog::fullScreenArea() const
{
    const gfx::Rect screen = ui::screenRect();
    int height = screen.height();
    // The bar's height comes off the bottom: a 320-pixel screen with a 26-pixel bar leaves 0 to
    // 294. A hidden or destroyed bar takes nothing.
    if (commandBar_.alive() && commandBar_.isVisible())
        height -= commandBar_.barHeight();
    return gfx::Rect::fromSize(0, 0, screen.width(), height);
}

void SkinnedDialog::closeReminderPopup()
{
    // Posted rather than sent, so this thread does not wait for the other window to handle it.
    if (const ui::WindowId reminder = ui::findWindow(u"Dialog", u"Reminder"))
        ui::postMessage(reminder, ui::message::destroy, 0, 0);
}

void SkinnedDialog::layoutControls(const LayoutPair& table)
{
    // The record's id is a control id here, while drawSkinImages and drawBuiltinImages read the
    // same field as an image number. A table therefore serves one purpose or the other.
    for (const LayoutRecord& record : table.current())
        if (ui::Control* control = item(static_cast<std::uint32_t>(record.id)))
            control->move(toPixels(record));
}

void SkinnedDialog::drawImage(gfx::DeviceContext& context, const gfx::Bitmap& image, const gfx::Rect& target,
    gfx::ColorRef keyColour) const
{
    if (!image)
        return;
    // opaqueImages has its top byte set, so it can't be mistaken for an ordinary 24-bit colour
    // such as white, 0x00FFFFFF. It selects a plain stretch; any other value is the colour left
    // out.
    if (keyColour == opaqueImages)
        context.stretchBlt(target.left, target.top, target.width(), target.height(), image, 0, 0,
            image.width(), image.height(), gfx::rop::SourceCopy);
    else
        context.transparentBlt(target.left, target.top, target.width(), target.height(), image, 0, 0,
            image.width(), image.height(), keyColour);
}

void SkinnedDialog::drawSkinImages(
    gfx::DeviceContext& context, const LayoutPair& table, gfx::ColorRef keyColour)
{
    for (const LayoutRecord& record : table.current())
        drawImage(context, SkinStore::global().image(record.id), toPixels(record), keyColour);
}

void SkinnedDialog::drawBuiltinImages(
    gfx::DeviceContext& context, const LayoutPair& table, gfx::ColorRef keyColour)
{
    for (const LayoutRecord& record : table.current())
        drawImage(context, SkinStore::loadBuiltinImage(record.id), toPixels(record), keyColour);
}

void SkinnedDialog::buildControlBrushes(
    const gfx::Bitmap& background, std::span<const std::uint32_t> controlIds)
{
    // The list is rebuilt from nothing, so ids missing from this call lose their brush. A brush
    // keeps the piece cut at this moment: call again after controls move or the background
    // changes.
    controlBrushes_.clear();
    for (std::uint32_t controlId : controlIds) {
        const ui::Control* control = item(controlId);
        if (!control)
            continue;
        // This rectangle is used unchanged as the source position in the background, so the bitmap
        // must share its origin and be at screen pixel scale.
        const gfx::Rect area = control->windowRect();
        // A control with no width or height still gets a bitmap of at least one pixel, while the
        // copy below uses the true size.
        gfx::Bitmap piece = gfx::Bitmap::create(std::max(area.width(), 1), std::max(area.height(), 1));
        gfx::DeviceContext copy = gfx::DeviceContext::createCompatible(nullptr);
        copy.selectBitmap(piece);
        copy.bitBlt(0, 0, area.width(), area.height(), background, area.left, area.top, gfx::rop::SourceCopy);
        controlBrushes_.emplace_back(gfx::Brush::pattern(piece), controlId);
    }
}

void SkinnedDialog::onControlColor(std::uint32_t message, ui::ColorRequest& request)
{
    // The base class answers first; its answer stands for requests without a control and for
    // controls with no brush in the list.
    ui::Dialog::onControlColor(message, request);
    if (!request.control)
        return;
    const std::uint32_t controlId = request.control->controlId();
    const auto found = std::find_if(controlBrushes_.begin(), controlBrushes_.end(),
        [controlId](const auto& entry) { return entry.second == controlId; });
    if (found == controlBrushes_.end())
        return;
    // Without this, the control's text would paint a solid box over the background piece.
    request.context->setBackgroundMode(gfx::BackgroundMode::Transparent);
    request.brush = found->first;
}

void SkinnedDialog::drawTitle(gfx::DeviceContext& context, std::u16string_view text)
{
    const int width = clientRect().width();
    const gfx::Font previousFont = context.selectFont(dialogFont_);
    const gfx::ColorRef previousColour = context.setTextColor(titleColour);
    const gfx::BackgroundMode previousMode = context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    // The margin applies on both sides: at a scale of one, a 240-pixel client gives text room from
    // 8 to 232. The line below spans the full width.
    gfx::Rect strip { ScaleX(titleMargin), 0, width - ScaleX(titleMargin), ScaleY(titleStripHeight) };
    context.drawText(text, strip, gfx::text::Left | gfx::text::VerticalCenter | gfx::text::SingleLine);
    context.setBackgroundMode(previousMode);
    context.setTextColor(previousColour);
    // The font, colours and pen are put back because the caller goes on drawing with the same
    // context.
    if (previousFont)
        context.selectFont(previousFont);

    const gfx::Pen previousPen = context.selectPen(gfx::Pen::solid(0));
    context.moveTo({ 0, ScaleY(titleStripHeight) });
    context.lineTo({ width, ScaleY(titleStripHeight) });
    if (previousPen)
        context.selectPen(previousPen);
}

void SkinnedDialog::recordOrientation()
{
    orientation_ = IsLandscape() ? 1 : 0;
}

bool SkinnedDialog::orientationChanged() const
{
    // The value 2 means nothing is recorded yet and never counts as a change.
    return orientation_ != 2 && orientation_ != (IsLandscape() ? 1 : 0);
}

void SkinnedDialog::onSize(int width, int height)
{
    ui::Dialog::onSize(width, height);
    // This records the new orientation, so an override must ask orientationChanged() before
    // calling this method; afterwards the answer is false. Until the first recordOrientation call,
    // sizing leaves the value at 2.
    if (orientation_ != 2)
        recordOrientation();
}

void SkinnedDialog::showInputPanel(bool on)
{
    if (!on)
        shell::showInputPanel(false);
    else if (!shell::inputPanelShown())
        shell::showInputPanel(true);
}

void SkinnedDialog::onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from)
{
    if (id != res::command::toggleInputPanel) {
        ui::Dialog::onCommand(id, code, from);
        return;
    }
    // The state is read before the switch, so the message goes out only when the panel is being
    // turned on. Being posted, it is handled after this command returns.
    const bool nowOn = !shell::inputPanelShown();
    shell::showInputPanel(nowOn);
    if (nowOn)
        post(inputPanelShownMessage);
}

bool SkinnedDialog::RelayoutFromTemplate(ui::ResourceId templateId)
{
    const ui::DialogTemplate* layout = ui::findDialogTemplate(templateId);
    return layout && relayout(*layout);
}

bool SkinnedDialog::createCommandBar(CommandBarKind kind)
{
    // Stored before the bar is made, because layoutCommandBar reads it to choose the button sizes.
    commandBarKind_ = kind;
    const ui::ResourceId toolBar
        = kind == CommandBarKind::saveCancel ? res::toolBar::saveCancel : res::toolBar::inputPanel;
    if (!commandBar_.create(*this, toolBar))
        return false;
    if (kind == CommandBarKind::saveCancel) {
        commandBar_.setButtonText(res::command::save, u"Save");
        commandBar_.setButtonText(res::command::cancel, u"Cancel");
    }
    // The spacer pushes the input-panel button to the right end of the bar.
    commandBar_.insertSpacer(commandBar_.buttonCount() - 1, res::command::spacer, 0);
    // Gives the spacer its real width before the bar is shown.
    layoutCommandBar();
    commandBar_.show(ui::showNoActivate);
    return true;
}

void SkinnedDialog::layoutCommandBar()
{
    if (!commandBar_.alive())
        return;
    const bool saveCancel = commandBarKind_ == CommandBarKind::saveCancel;
    const int barWidth = ui::screenRect().width();
    // The spacer takes what the buttons leave. At a scale of one on a 240-pixel screen that is 240
    // - 3 - 26 = 211, or 211 - 124 = 87 once Save and Cancel take 62 each.
    int spacer = barWidth - ScaleX(3) - ScaleX(26);
    if (saveCancel) {
        spacer -= 2 * ScaleX(62);
        commandBar_.setButtonSize({ ScaleX(62), ScaleY(21) });
        commandBar_.setButtonWidth(res::command::toggleInputPanel, ScaleX(21));
    } else {
        commandBar_.setButtonSize({ ScaleX(24), ScaleY(21) });
    }
    commandBar_.setButtonWidth(res::command::spacer, spacer);
    commandBar_.setBitmapSize({ ScaleX(16), ScaleY(15) });
    commandBar_.invalidate();
}

void SkinnedDialog::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    ui::Dialog::onSettingChange(flags, detail);
    layoutCommandBar();
    // The screen may have turned: a full-screen dialog covers it again, behind whatever is in front,
    // and hears of its new size.
    if (fullScreen_)
        move(fullScreenArea());
}

void SkinnedDialog::onDestroy()
{
    // The bar goes before the base class handles the dialog's own end; the check covers dialogs
    // that never made one.
    if (commandBar_.alive())
        commandBar_.destroyWindow();
    ui::Dialog::onDestroy();
}

} // namespace kv
