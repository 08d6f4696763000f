// A device program that shows the list controls of the class library in one modal dialog titled
// "Lists" and writes what the dialog hears to "\lists.log" in the device root, one line each:
//   rows LIST_ROW_HEIGHT COMBO_FIELD_HEIGHT    once, after initialisation
//   command ID CODE                            a control's command (code in hex)
//   scroll CODE POSITION                       the trackbar's scroll messages
//
//   1051 list box "Row 1" … "Row 12" (notify, scroll bar), the first row selected
//   1045 drop-down list "Top", "Middle", "Bottom", "Middle" selected
//   1145 progress bar 0 … 100 at 40
//   1005 trackbar 0 … 255, line 16, page 64, at 128
//   1    OK
//
// Below it a menu bar from tool bar 181: "Save" (1007), "Cancel" (2, disabled), a spacer (65) and
// the input-panel button (32771, an image). "Save" begins a wait cursor and the input-panel button
// ends one; both are logged as commands.

#include "platform/gfx/PngWriter.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Trackbar.h"
#include "platform/ui/WaitCursor.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <string>

namespace ui = kv::ui;

namespace {

namespace style = ui::style;
constexpr std::uint32_t visibleTab = style::visible | style::tabStop;

constexpr ui::DialogItem listItems[] = {
    { 1051, ui::controlClass::listBox, u"",
        visibleTab | style::border | style::verticalScroll | style::listBoxNotify, { 4, 4, 108, 40 } },
    { 1045, ui::controlClass::comboBox, u"", visibleTab | style::comboDropDownList, { 4, 48, 60, 50 } },
    { 1145, ui::controlClass::progressBar, u"", style::visible, { 4, 64, 108, 8 } },
    { 1005, ui::controlClass::trackbar, u"", visibleTab, { 4, 76, 108, 14 } },
    { ui::idOk, ui::controlClass::button, u"OK", visibleTab | style::defaultPushButton, { 4, 96, 50, 14 } },
};
constexpr ui::DialogTemplate listTemplate { u"Lists", style::popup | style::visible, { u"Tahoma", 8 },
    { 0, 0, 116, 114 }, listItems };

constexpr std::uint16_t saveCancelCommands[] = { 1007, 2, 32771 };
constexpr ui::ToolBarResource toolBars[] = { { 181, 16, 15, saveCancelCommands } };

// The tool bar's images: three 16 × 15 cells; only the third (the input-panel button's) is shown.
std::vector<std::uint8_t> toolBarImages()
{
    kv::gfx::Bitmap strip = kv::gfx::Bitmap::create(48, 15);
    strip.surface().fill(strip.surface().bounds(), kv::gfx::toPixel(kv::gfx::rgb(0xFF, 0xFF, 0xFF)));
    strip.surface().fill(kv::gfx::Rect { 35, 3, 45, 12 }, kv::gfx::toPixel(kv::gfx::rgb(0, 0, 0x80)));
    return kv::gfx::encodePng(strip.surface());
}

class ListsDialog : public ui::Dialog {
public:
    explicit ListsDialog(Journal& journal)
        : Dialog(listTemplate)
        , journal_(journal)
    {
    }

protected:
    bool onInitDialog() override
    {
        auto* list = itemAs<ui::ListBox>(1051);
        for (int row = 1; row <= 12; ++row)
            list->addString(u"Row " + kv::kernel::toUtf16(std::to_string(row)));
        list->setCurrentSelection(0);
        auto* combo = itemAs<ui::ComboBox>(1045);
        for (const char16_t* place : { u"Top", u"Middle", u"Bottom" })
            combo->addString(place);
        combo->setCurrentSelection(1);
        auto* progress = itemAs<ui::ProgressBar>(1145);
        progress->setRange(0, 100);
        progress->setPosition(40);
        auto* slider = itemAs<ui::Trackbar>(1005);
        slider->setRange(0, 255);
        slider->setLineSize(16);
        slider->setPageSize(64);
        slider->setPosition(128);
        journal_.line(
            "rows " + std::to_string(list->itemHeight()) + " " + std::to_string(combo->rect().height()));
        if (bar_.create(*this, 181)) {
            bar_.setButtonText(1007, u"Save");
            bar_.setButtonText(2, u"Cancel");
            // Text buttons twice as wide as the bar is high, as the suite's dialogs size theirs.
            const int textButton = 2 * ui::systemMetric(ui::metric::menuHeight);
            bar_.setButtonWidth(1007, textButton);
            bar_.setButtonWidth(2, textButton);
            bar_.setEnabled(2, false);
            bar_.insertSpacer(2, 65, 40);
            bar_.setPressed(32771, true);
            bar_.show(ui::show);
        }
        return true;
    }

    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override
    {
        journal_.line("command " + std::to_string(id) + " " + hex(code));
        if (id == 1007)
            ui::beginWaitCursor();
        else if (id == 32771)
            ui::endWaitCursor();
        else
            Dialog::onCommand(id, code, from);
    }

    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        if (message == ui::message::horizontalScroll) {
            const auto* slider = itemAs<ui::Trackbar>(1005);
            journal_.line("scroll " + std::to_string(wParam & 0xFFFF) + " "
                + std::to_string(slider->position())
                + (lParam == slider->id() ? "" : " from another window"));
            return 0;
        }
        return Dialog::onMessage(message, wParam, lParam);
    }

private:
    Journal& journal_;
    ui::CommandBar bar_;
};

} // namespace

int main()
{
    const std::vector<std::uint8_t> images = toolBarImages();
    const ui::BitmapResource bitmaps[] = { { 181, images } };
    ui::setProgramResources(ui::ResourceTable { {}, bitmaps, {}, toolBars, {} });
    Journal journal("lists");
    ListsDialog dialog(journal);
    return dialog.exec();
}
