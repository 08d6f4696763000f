#pragma once

// Dialog templates of the shared windows: the wait notice and the about box.

#include "app/res/ResourceNumbers.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageNumbers.h"

namespace kv::res {

inline constexpr ui::DialogItem waitNoticeItems[] = {
    { control::waitText, ui::controlClass::staticText, u"", ui::style::visible | ui::style::staticCenter,
        { 4, 19, 100, 12 } },
};
inline constexpr ui::DialogTemplate waitNoticeTemplate { u"", ui::style::popup | ui::style::border,
    { u"Tahoma", 8 }, { 0, 0, 108, 43 }, waitNoticeItems };

// The about box in portrait: the texts above the logo, which the box draws in the middle, OK below
// it. In landscape the logo moves to the upper left and the texts and OK to its right.
inline constexpr ui::DialogItem aboutBoxPortraitItems[] = {
    { control::aboutName, ui::controlClass::staticText, u"Korvalo v5.0",
        ui::style::visible | ui::style::staticCenter, { 8, 22, 131, 10 } },
    { control::aboutPurpose, ui::controlClass::staticText, u"Device lock and privacy suite",
        ui::style::visible | ui::style::staticCenter, { 8, 36, 131, 10 } },
    { ui::idOk, ui::controlClass::button, u"OK",
        ui::style::visible | ui::style::tabStop | ui::style::defaultPushButton, { 53, 140, 40, 14 } },
};
inline constexpr ui::DialogItem aboutBoxLandscapeItems[] = {
    { control::aboutName, ui::controlClass::staticText, u"Korvalo v5.0",
        ui::style::visible | ui::style::staticCenter, { 64, 22, 124, 10 } },
    { control::aboutPurpose, ui::controlClass::staticText, u"Device lock and privacy suite",
        ui::style::visible | ui::style::staticCenter, { 64, 36, 124, 10 } },
    { ui::idOk, ui::controlClass::button, u"OK",
        ui::style::visible | ui::style::tabStop | ui::style::defaultPushButton, { 106, 100, 40, 14 } },
};
inline constexpr ui::DialogTemplate aboutBoxTemplate { u"About", ui::style::popup | ui::style::visible,
    { u"Tahoma", 8 }, { 0, 0, 147, 172 }, aboutBoxPortraitItems };
inline constexpr ui::DialogTemplate aboutBoxLandscapeTemplate { u"About",
    ui::style::popup | ui::style::visible, { u"Tahoma", 8 }, { 0, 0, 196, 129 }, aboutBoxLandscapeItems };

} // namespace kv::res
