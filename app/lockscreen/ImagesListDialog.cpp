/*
 * Lets the user edit a PathList that belongs to the caller and must outlive the dialog. Opening
 * copies the list, its flag and number and the fill setting into the controls. Add and Remove
 * change the caller's list at once, not a copy, so closing the dialog without OK does not undo
 * them here. OK checks the delay first, then stores the remaining choices, saves the list and
 * closes.
 */
#include "app/lockscreen/ImagesListDialog.h"

#include "app/crypto/FilePickerDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SlideshowDelay.h"
#include "app/res/ImagesListTemplates.h"
#include "common/PathList.h"
#include "common/Settings.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

#include <charconv>
#include <string>

namespace kv {

namespace {

    using namespace res::control;

    constexpr std::u16string_view noSelectionText = u"File must be selected to perform this operation.";
    constexpr std::u16string_view badDelayText = u"Delay must be a number of seconds from 1 to 99999.";
    constexpr std::u16string_view messageTitle = u"Korvalo";
    constexpr std::u16string_view imageExtensions = u"bmp,jpg,gif,png,BMP,JPG,GIF,PNG";
    // Five digits keep the delay in milliseconds within the timer's range.
    constexpr std::size_t delayDigits = 5;

} // namespace

ImagesListDialog::ImagesListDialog(PathList& images)
    : SkinnedDialog(res::imagesListTemplate)
    , images_(images)
{
}

bool ImagesListDialog::onInitDialog()
{
    MakeFullScreen(false);
    SkinnedDialog::onInitDialog();
    MakeFullScreen(false);
    recordOrientation();
    // The dialog is built from the portrait template, so only a landscape screen needs its
    // controls moved on opening.
    if (IsLandscape())
        relayout(res::imagesListLandscapeTemplate);
    createCommandBar(CommandBarKind::inputPanel);

    if (auto* slideshow = itemAs<ui::Button>(imagesSlideshow))
        slideshow->setCheck(images_.flag() != 0 ? ui::checked : ui::unchecked);
    if (auto* delay = itemAs<ui::Edit>(imagesDelay)) {
        delay->setLimit(delayDigits);
        delay->setText(kernel::toUtf16(std::to_string(images_.number())));
    }
    if (auto* fill = itemAs<ui::Button>(imagesFillScreen))
        fill->setCheck(Settings().FillScreen() ? ui::checked : ui::unchecked);
    // Reads the slideshow check box, so it must come after the box has been set above.
    enableDelay();
    fillList();
    ui::setForegroundWindow(id());
    MakeFullScreen(false);
    return true;
}

void ImagesListDialog::fillList()
{
    auto* list = itemAs<ui::ListBox>(imagesListBox);
    if (!list)
        return;
    list->resetContent();
    // Rows go in by list index, and removeSelected and onOK use the selected row as an index into
    // the list. An order of its own in the list box would make them act on the wrong image.
    for (int i = 0; i < images_.count(); ++i)
        list->addString(images_.at(i));
    if (images_.count() > 0) {
        images_.current(); // an index out of range becomes 0
        const int current = images_.index();
        list->setCurrentSelection(current);
        // Scrolls the current image to the top, so it is in view in a long list.
        list->setTopIndex(current);
    }
}

void ImagesListDialog::enableDelay()
{
    const bool slideshow = isChecked(imagesSlideshow);
    for (const std::uint32_t controlId : { imagesDelayLabel, imagesDelay, imagesDelayUnit })
        if (ui::Control* control = item(controlId))
            control->enable(slideshow);
}

void ImagesListDialog::onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from)
{
    switch (id) {
    case imagesSlideshow:
        // Reads the box afresh, so this relies on the check mark having changed before the command
        // arrives.
        enableDelay();
        break;
    case imagesAdd:
        addImages();
        break;
    case imagesRemove:
        removeSelected();
        break;
    default:
        SkinnedDialog::onCommand(id, code, from);
        break;
    }
}

void ImagesListDialog::addImages()
{
    Settings settings;
    FilePickerDialog picker;
    picker.startFolder = settings.Path_Background();
    picker.includeExtensions = std::u16string(imageExtensions);
    if (picker.exec(id()) != ui::idOk)
        return;
    // Stored only after the picker's OK, so a cancelled pick leaves the remembered folder as it
    // was.
    settings.SetPath_Background(picker.currentFolder);
    // Each added path becomes the current one in turn, so after several picks fillList selects the
    // last of them.
    for (const std::u16string& path : picker.results)
        images_.setIndex(images_.add(path));
    fillList();
}

void ImagesListDialog::removeSelected()
{
    const int selected = selection();
    // Covers both no selection, which is -1, and an empty list.
    if (selected < 0 || selected >= images_.count()) {
        ui::messageBox(this->id(), noSelectionText, messageTitle, ui::messageBoxStyle::ok);
        return;
    }
    images_.removeAt(selected);
    // Also repairs the current index, should the removal have left it past the end.
    fillList();
}

void ImagesListDialog::onOK()
{
    const std::optional<std::int32_t> delay = typedDelay();
    // Tested before anything is stored: a bad delay leaves the list and the settings as they are,
    // and the dialog stays open with the focus in the field.
    if (!delay) {
        ui::messageBox(id(), badDelayText, messageTitle, ui::messageBoxStyle::ok);
        setFocusTo(imagesDelay);
        return;
    }
    int selected = selection();
    // With no row selected, -1 becomes 0, the first image.
    if (selected < 0 || selected > images_.count())
        selected = 0;
    images_.setIndex(selected);
    images_.setFlag(isChecked(imagesSlideshow) ? 1 : 0);
    images_.setNumber(*delay);
    // Comes after the three setters, so that index, flag and number are saved together with the
    // paths.
    images_.save();
    Settings().SetFillScreen(isChecked(imagesFillScreen));
    SkinnedDialog::onOK();
}

int ImagesListDialog::selection() const
{
    const auto* list = itemAs<ui::ListBox>(imagesListBox);
    return list ? list->currentSelection() : -1;
}

bool ImagesListDialog::isChecked(std::uint32_t controlId) const
{
    const auto* box = itemAs<ui::Button>(controlId);
    // A missing control counts as not checked.
    return box && box->check() == ui::checked;
}

std::optional<std::int32_t> ImagesListDialog::typedDelay() const
{
    const ui::Control* field = item(imagesDelay);
    if (!field)
        return std::nullopt;
    const std::string text = kernel::toUtf8(field->text());
    std::int32_t seconds = 0;
    // The whole text must be one number. For "12a" the parse stops at the "a", short of the end,
    // and is refused; an empty text, " 12" and "+5" give an error, since from_chars skips no
    // blanks and takes no plus sign. A text such as "-5" does parse and is left to the range test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc {} || end != text.data() + text.size() || seconds < shortestSlideshowDelay
        || seconds > longestSlideshowDelay)
        return std::nullopt;
    return seconds;
}

void ImagesListDialog::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    SkinnedDialog::onPaint(context, update);
    drawTitle(context, res::imagesListTitle);
}

void ImagesListDialog::onSize(int width, int height)
{
    const bool turned = orientationChanged();
    SkinnedDialog::onSize(width, height);
    if (turned) {
        // The template's texts come back with the layout; the check boxes and the list keep theirs.
        relayout(IsLandscape() ? res::imagesListLandscapeTemplate : res::imagesListTemplate);
        // The bar is placed after the controls, once relayout has finished.
        layoutCommandBar();
        invalidate();
    }
}

void ImagesListDialog::onActivate(std::uint32_t state, ui::WindowId other)
{
    SkinnedDialog::onActivate(state, other);
    if (state != ui::activeInactive) {
        MakeFullScreen(false);
        layoutCommandBar();
    }
}

void ImagesListDialog::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    // Opening or closing the input panel can arrive as a setting change, so the window and its
    // command bar are put back in place here.
    SkinnedDialog::onSettingChange(flags, detail);
    MakeFullScreen(false);
    layoutCommandBar();
}

} // namespace kv
