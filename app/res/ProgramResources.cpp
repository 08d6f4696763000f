/*
 * Gathers the program's images, tool bars and dialog templates into one table that is looked up by
 * number. A new dialog or tool bar needs its row here besides its number and definition in the
 * headers.
 */
#include "app/res/ProgramResources.h"

#include "app/res/FilePickerTemplate.h"
#include "app/res/ImagesListTemplates.h"
#include "app/res/LockScreenTemplates.h"
#include "app/res/ProgramImages.h"
#include "app/res/ResourceNumbers.h"
#include "app/res/UnlockTemplates.h"

namespace kv::res {

namespace {

    constexpr std::uint16_t inputPanelCommands[] = { command::toggleInputPanel };
    // Cancel is 2 here, the same number as a dialog's own Cancel.
    constexpr std::uint16_t saveCancelCommands[]
        = { command::save, command::cancel, command::toggleInputPanel };
    // OK and Cancel have their own numbers here, not the dialog's 1 and 2.
    constexpr std::uint16_t filePickerCommands[] = { command::pickerBothPanes, command::pickerTreeOnly,
        command::pickerListOnly, command::pickerOk, command::pickerCancel };

    // The strips are drawn at twice their 96-dpi size, sharp on the 192-dpi screens.
    constexpr ui::ToolBarResource toolBars[] = {
        { toolBar::inputPanel, 32, 30, inputPanelCommands },
        { toolBar::saveCancel, 32, 30, saveCancelCommands },
        { toolBar::filePicker, 32, 30, filePickerCommands },
    };

    constexpr ui::DialogResource dialogs[] = {
        { dialog::aboutBox, &aboutBoxTemplate },
        { dialog::aboutBoxLandscape, &aboutBoxLandscapeTemplate },
        { dialog::waitNotice, &waitNoticeTemplate },
        { dialog::keypad, &keypadTemplate },
        { dialog::filePicker, &filePickerTemplate },
        { dialog::imagesList, &imagesListTemplate },
        { dialog::imagesListLandscape, &imagesListLandscapeTemplate },
    };

} // namespace

const ui::ResourceTable& programResources()
{
    // Built once, on the first call, and valid until the program ends. The members go by position;
    // the two empty braces keep the later ones in place.
    static const ui::ResourceTable table { skinImages(), toolBarImages(), {}, toolBars, {}, dialogs };
    return table;
}

} // namespace kv::res
