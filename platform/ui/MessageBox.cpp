/*
 * Turns a text, a caption and a word of style bits into a modal dialog and returns the id of the
 * button that ended it. The constructor builds the template with provisional rectangles, and run
 * adjusts its top-most bit before exec. Once the dialog exists, onInitDialog calls layOut to
 * measure the text and place everything. A button click or the escape key then ends the dialog
 * through endDialog. Caption strip and icon are not controls but are painted in onPaint, which has
 * to use the same measures as layOut.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::ui {

namespace {
    // Marks the text among the items and children; everything with another id is treated as a
    // button, so no button may use this id.
    constexpr std::uint32_t labelId = idStatic;

    struct ButtonSet {
        std::vector<int> ids;
        std::vector<std::u16string> labels;
    };

    // Ids and labels run in parallel: the same index must describe the same button in both lists.
    ButtonSet buttonsOf(std::uint32_t type)
    {
        switch (type & messageBoxStyle::buttonsMask) {
        case messageBoxStyle::okCancel:
            return { { idOk, idCancel }, { u"OK", u"Cancel" } };
        case messageBoxStyle::yesNoCancel:
            return { { idYes, idNo, idCancel }, { u"Yes", u"No", u"Cancel" } };
        case messageBoxStyle::yesNo:
            return { { idYes, idNo }, { u"Yes", u"No" } };
        // Covers plain OK and any value not listed, so a box has at least one button.
        default:
            return { { idOk }, { u"OK" } };
        }
    }

    struct Icon {
        gfx::ColorRef color;
        char16_t glyph;
    };

    // Both layOut and onPaint ask here, so room is reserved exactly when an icon is drawn.
    std::optional<Icon> iconOf(std::uint32_t type)
    {
        switch (type & messageBoxStyle::iconMask) {
        case messageBoxStyle::iconError:
            return Icon { gfx::rgb(0xC0, 0, 0), u'X' };
        case messageBoxStyle::iconQuestion:
            return Icon { gfx::rgb(0, 0x40, 0xC0), u'?' };
        case messageBoxStyle::iconWarning:
            return Icon { gfx::rgb(0xE0, 0xA0, 0), u'!' };
        case messageBoxStyle::iconInformation:
            return Icon { gfx::rgb(0, 0x40, 0xC0), u'i' };
        default:
            return std::nullopt;
        }
    }
} // namespace

// Static because it runs before the Dialog base exists. The text goes in first and the buttons
// follow in display order; layOut counts on exactly one item that is not a button.
MessageBoxLayout MessageBox::layoutFor(std::u16string_view text, std::u16string_view, std::uint32_t type)
{
    // Rectangles here are only a start: the box is measured and placed when it opens.
    MessageBoxLayout pieces;
    pieces.message = std::u16string(text);
    const ButtonSet buttons = buttonsOf(type);
    pieces.labels = buttons.labels;
    // The second button becomes the default only if there is one: Yes/No with this bit gives index
    // 1, No, while a lone OK stays at 0.
    const std::size_t defaultIndex
        = (type & messageBoxStyle::defaultButton2) && buttons.ids.size() > 1 ? 1 : 0;
    pieces.items.push_back({ labelId, controlClass::staticText, pieces.message,
        style::visible | style::staticLeft, { 0, 0, 100, 10 } });
    for (std::size_t i = 0; i < buttons.ids.size(); ++i)
        pieces.items.push_back(
            { static_cast<std::uint32_t>(buttons.ids[i]), controlClass::button, pieces.labels[i],
                style::visible | style::tabStop
                    | (i == defaultIndex ? style::defaultPushButton : style::pushButton),
                { 0, 0, 40, 14 } });
    return pieces;
}

// The base order matters: the pieces must exist before Dialog is handed the layout. That layout is
// still empty then, because caption_ is initialised after both bases; the body fills it in.
MessageBox::MessageBox(std::u16string_view text, std::u16string_view caption, std::uint32_t type)
    : MessageBoxLayout(layoutFor(text, caption, type))
    , Dialog(MessageBoxLayout::layout)
    , caption_(caption)
    , type_(type)
{
    MessageBoxLayout::layout = { caption_, style::popup | style::visible, {}, { 0, 0, 120, 60 }, items,
        (type & messageBoxStyle::topMost) ? style::exTopMost : 0u };
}

// The top-most bit is only added here, never cleared, and must be set before exec. If the owner
// cannot be looked up, the choice made from the type stands.
int MessageBox::run(WindowId owner)
{
    // Above a top-most owner, or the owner would hide the question it asks.
    if (owner != 0)
        if (const auto info = windowInfo(owner); info && (info->exStyle & style::exTopMost))
            MessageBoxLayout::layout.exStyle |= style::exTopMost;
    const int result = exec(owner);
    return result < 0 ? 0 : result;
}

// The text's id is refused even though it is in the list, so it can never become an answer.
bool MessageBox::hasButton(int id) const
{
    return std::any_of(items.begin(), items.end(), [id](const DialogItem& item) {
        return item.id == static_cast<std::uint32_t>(id) && item.id != labelId;
    });
}

// The strip lies inside the client area, so layOut must start the contents below this height.
int MessageBox::captionHeight() const
{
    return units().toPixelsY(12);
}

// Measured for the screen of the moment and centred on it: again whenever the screen turns.
void MessageBox::layOut()
{
    const DialogUnits& du = units();
    const int margin = du.toPixelsX(6);
    const int iconSize = iconOf(type_) ? du.toPixelsY(16) : 0;
    const int buttonWidth = du.toPixelsX(40), buttonHeight = du.toPixelsY(14), gap = du.toPixelsX(4);
    const gfx::Rect screen = screenRect();
    // Leaves 4 units free at each side of the screen, but never goes below 60 units.
    const int maxWidth = std::max(du.toPixelsX(60), screen.width() - 2 * du.toPixelsX(4));
    // With a margin of 12 and an icon of 32 pixels the text starts at 56; without an icon it
    // starts at 12.
    const int textLeft = margin + (iconSize ? iconSize + margin : 0);

    gfx::DeviceContext measure = gfx::DeviceContext::createCompatible(nullptr);
    measure.selectFont(font());
    // Only the width is a limit; CalculateRect draws nothing and sets the rectangle to the size
    // the wrapped text needs. The font must be selected before this.
    gfx::Rect textRect { 0, 0, maxWidth - textLeft - margin, 0 };
    measure.drawText(
        message, textRect, gfx::text::WordBreak | gfx::text::NoPrefix | gfx::text::CalculateRect);

    // Leaves out the text item. Three buttons of 80 pixels with gaps of 8 need 3 * 80 + 2 * 8 =
    // 256.
    const int buttonCount = static_cast<int>(items.size()) - 1;
    const int buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * gap;
    const int width
        = std::min(maxWidth, std::max(textLeft + textRect.width() + margin, buttonsWidth + 2 * margin));
    const int bodyHeight = std::max(textRect.height(), iconSize);
    const int height = captionHeight() + margin + bodyHeight + margin + buttonHeight + margin;
    move(gfx::Rect::fromSize((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));

    const int bodyTop = captionHeight() + margin;
    if (Control* label = item(labelId))
        label->move(gfx::Rect::fromSize(textLeft, bodyTop, width - textLeft - margin, bodyHeight), false);
    int x = (width - buttonsWidth) / 2;
    // The order of the children decides the order of the buttons from left to right.
    for (Control* child : children())
        if (child->controlId() != labelId) {
            child->move(
                gfx::Rect::fromSize(x, bodyTop + bodyHeight + margin, buttonWidth, buttonHeight), false);
            x += buttonWidth + gap;
        }
}

bool MessageBox::onInitDialog()
{
    layOut();
    // The text is excluded because the low style bits of a static control have another meaning
    // than a button's kind.
    const auto defaultItem = std::find_if(items.begin(), items.end(), [](const DialogItem& entry) {
        return (entry.style & style::buttonKindMask) == style::defaultPushButton && entry.id != labelId;
    });
    if (defaultItem != items.end())
        setFocusTo(defaultItem->id);
    return false;
}

void MessageBox::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    // The base class handles the change first; the new layout then needs a full repaint, as strip
    // and icon are painted by hand.
    Dialog::onSettingChange(flags, detail);
    layOut();
    invalidate();
}

void MessageBox::onCommand(std::uint32_t id, std::uint32_t code, WindowId)
{
    if (code == notification::clicked && hasButton(static_cast<int>(id)))
        endDialog(static_cast<int>(id));
}

bool MessageBox::handleDialogKey(std::uint32_t key)
{
    if (key == key::escape) {
        if (hasButton(idCancel))
            endDialog(idCancel);
        else if ((type_ & messageBoxStyle::buttonsMask) == messageBoxStyle::ok)
            endDialog(idOk);
        // The key counts as handled even if no button matched, so a Yes/No box stays open and the
        // base class never sees it.
        return true;
    }
    return Dialog::handleDialogKey(key);
}

void MessageBox::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    // The base paints first, so that frame, strip and icon end up on top.
    Dialog::onPaint(context, update);
    const gfx::Rect area = clientRect();
    const gfx::ColorRef black = gfx::rgb(0, 0, 0);
    context.frameRect(area, gfx::Brush::solid(black));
    gfx::Rect strip { 0, 0, area.right, captionHeight() };
    context.fillRect(strip, gfx::Brush::solid(gfx::rgb(0, 0x30, 0x90)));
    context.selectFont(font());
    // Keeps the text from filling its background over the strip and the icon's circle.
    context.setBackgroundMode(gfx::BackgroundMode::Transparent);
    context.setTextColor(gfx::rgb(0xFF, 0xFF, 0xFF));
    gfx::Rect captionText { units().toPixelsX(4), 0, area.right - units().toPixelsX(4), strip.bottom };
    context.drawText(
        caption_, captionText, gfx::text::SingleLine | gfx::text::VerticalCenter | gfx::text::NoPrefix);
    if (const auto icon = iconOf(type_)) {
        // Size and margin repeat those in layOut and must change with them, or the icon would run
        // into the text.
        const int size = units().toPixelsY(16);
        const int margin = units().toPixelsX(6);
        const gfx::Point centre { margin + size / 2, captionHeight() + margin + size / 2 };
        drawCircle(context, centre, size / 2, icon->color, true);
        gfx::Rect glyph = gfx::Rect::fromSize(margin, captionHeight() + margin, size, size);
        context.setTextColor(gfx::rgb(0xFF, 0xFF, 0xFF));
        const std::u16string glyphText(1, icon->glyph);
        context.drawText(
            glyphText, glyph, gfx::text::SingleLine | gfx::text::Center | gfx::text::VerticalCenter);
    }
}

int messageBox(WindowId owner, std::u16string_view text, std::u16string_view caption, std::uint32_t type)
{
    MessageBox box(text, caption, type);
    return box.run(owner);
}

} // namespace kv::ui
