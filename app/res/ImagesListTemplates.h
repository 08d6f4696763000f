/*
 * Lays out one dialog twice as compile-time tables, with a row per control: number, class, text,
 * style and a rectangle given as left, top, width and height. Both tables hold the same nine
 * control numbers, so the code behind the dialog can address a control without knowing which
 * layout is up. A control added to one table therefore belongs in the other too. The program's
 * resource table ties each finished template to its dialog number.
 */
#pragma once

// Dialog templates of the "Images List" dialog, where the user edits the background images: the
// same controls in both, the list on top in portrait and on the left in landscape.

#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/ScrollBar.h"

#include <cstdint>

namespace kv::res {

namespace dialog {
    // These must differ from the dialog numbers in the other template headers, because one table
    // holds them all.
    inline constexpr std::uint16_t imagesList = 178;
    inline constexpr std::uint16_t imagesListLandscape = 211;
} // namespace dialog

namespace control {
    // A control number has to be unique only within its dialog: 1099 below is also a hint of the
    // password prompt. The names share this namespace with the other template headers, so they may
    // not repeat.
    inline constexpr std::uint32_t imagesListBox = 1051;
    inline constexpr std::uint32_t imagesSlideshow = 1119;
    inline constexpr std::uint32_t imagesDelayLabel = 1099;
    inline constexpr std::uint32_t imagesDelay = 1054;
    inline constexpr std::uint32_t imagesDelayUnit = 1004;
    inline constexpr std::uint32_t imagesFillScreen = 1108;
    inline constexpr std::uint32_t imagesAdd = 1058;
    inline constexpr std::uint32_t imagesRemove = 1059;
} // namespace control

inline constexpr std::u16string_view imagesListTitle = u"Images List";

namespace imagesListStyle {
    // listBoxNotify makes the list tell the dialog about selection changes and double taps.
    inline constexpr std::uint32_t list = ui::style::visible | ui::style::tabStop | ui::style::border
        | ui::style::verticalScroll | ui::style::listBoxNotify;
    inline constexpr std::uint32_t check = ui::style::visible | ui::style::tabStop | ui::style::autoCheckBox;
    inline constexpr std::uint32_t button = ui::style::visible | ui::style::tabStop;
    // The number style keeps other characters from being typed but sets no range, so the reading
    // code can still meet an empty field or 0.
    inline constexpr std::uint32_t delay
        = ui::style::visible | ui::style::tabStop | ui::style::border | ui::style::editNumber;
} // namespace imagesListStyle

// The rows stack down to Done, which ends at 150 + 14 = 164 of the template's 166 units; another
// row needs a taller template.
inline constexpr ui::DialogItem imagesListItems[] = {
    { control::imagesListBox, ui::controlClass::listBox, u"", imagesListStyle::list, { 4, 20, 132, 70 } },
    { control::imagesAdd, ui::controlClass::button, u"Add...", imagesListStyle::button, { 4, 94, 62, 14 } },
    { control::imagesRemove, ui::controlClass::button, u"Remove", imagesListStyle::button,
        { 70, 94, 62, 14 } },
    { control::imagesSlideshow, ui::controlClass::button, u"Use Slideshow", imagesListStyle::check,
        { 4, 112, 100, 10 } },
    { control::imagesDelayLabel, ui::controlClass::staticText, u"Delay:", ui::style::visible,
        { 14, 125, 26, 10 } },
    { control::imagesDelay, ui::controlClass::edit, u"", imagesListStyle::delay, { 42, 123, 30, 12 } },
    { control::imagesDelayUnit, ui::controlClass::staticText, u"sec.", ui::style::visible,
        { 76, 125, 20, 10 } },
    { control::imagesFillScreen, ui::controlClass::button, u"Stretch Image to Fill Screen",
        imagesListStyle::check, { 4, 138, 132, 10 } },
    { ui::idOk, ui::controlClass::button, u"Done", imagesListStyle::button | ui::style::defaultPushButton,
        { 45, 150, 50, 14 } },
};
inline constexpr ui::DialogTemplate imagesListTemplate { imagesListTitle,
    ui::style::popup | ui::style::visible, { u"Tahoma", 8 }, { 0, 0, 140, 166 }, imagesListItems };

// The list ends at 4 + 100 = 104 and the other controls form a column from 106 to 180, inside the
// width of 182. The column is narrower than the portrait rows, hence the shorter "Fill Screen"
// text.
inline constexpr ui::DialogItem imagesListLandscapeItems[] = {
    { control::imagesListBox, ui::controlClass::listBox, u"", imagesListStyle::list, { 4, 20, 100, 98 } },
    { control::imagesAdd, ui::controlClass::button, u"Add...", imagesListStyle::button, { 106, 20, 74, 14 } },
    { control::imagesRemove, ui::controlClass::button, u"Remove", imagesListStyle::button,
        { 106, 36, 74, 14 } },
    { control::imagesSlideshow, ui::controlClass::button, u"Use Slideshow", imagesListStyle::check,
        { 106, 53, 74, 10 } },
    { control::imagesDelayLabel, ui::controlClass::staticText, u"Delay:", ui::style::visible,
        { 106, 66, 26, 10 } },
    { control::imagesDelay, ui::controlClass::edit, u"", imagesListStyle::delay, { 132, 64, 26, 12 } },
    { control::imagesDelayUnit, ui::controlClass::staticText, u"sec.", ui::style::visible,
        { 162, 66, 18, 10 } },
    { control::imagesFillScreen, ui::controlClass::button, u"Fill Screen", imagesListStyle::check,
        { 106, 79, 74, 10 } },
    { ui::idOk, ui::controlClass::button, u"Done", imagesListStyle::button | ui::style::defaultPushButton,
        { 106, 104, 74, 14 } },
};
inline constexpr ui::DialogTemplate imagesListLandscapeTemplate { imagesListTitle,
    ui::style::popup | ui::style::visible, { u"Tahoma", 8 }, { 0, 0, 182, 120 }, imagesListLandscapeItems };

} // namespace kv::res
