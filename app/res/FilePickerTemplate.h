#pragma once

// The file picker's template: the folder tree over the file list. The dialog places both itself
// (the tree's height and the divider move at run time), so the rectangles only say which is above.

#include "app/res/ResourceNumbers.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/TreeViewNumbers.h"

namespace kv::res {

inline constexpr ui::DialogItem filePickerItems[] = {
    { control::pickerTree, ui::controlClass::treeView, u"",
        ui::style::visible | ui::style::tabStop | ui::style::border | ui::style::treeHasButtons
            | ui::style::treeHasLines | ui::style::treeLinesAtRoot | ui::style::treeShowSelectionAlways,
        { 0, 14, 160, 80 } },
    { control::pickerList, ui::controlClass::listView, u"",
        ui::style::visible | ui::style::tabStop | ui::style::border | ui::style::listViewReport
            | ui::style::listViewShowSelectionAlways,
        { 0, 98, 160, 100 } },
};
inline constexpr ui::DialogTemplate filePickerTemplate { u"Select file",
    ui::style::popup | ui::style::visible, { u"Tahoma", 8 }, { 0, 0, 160, 200 }, filePickerItems };

} // namespace kv::res
