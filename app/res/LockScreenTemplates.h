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
        { 6, 14, 106, 34 } },
};
inline constexpr ui::DialogTemplate waitNoticeTemplate { u"", ui::style::popup | ui::style::border,
    { u"Tahoma", 8 }, { 0, 0, 118, 62 }, waitNoticeItems };

// One layout for both orientations: the texts lie above the logo in portrait and beside it in
// landscape, where the logo moves to the left; OK sits at the lower right in both.
inline constexpr ui::DialogItem aboutBoxItems[] = {
    { control::aboutName, ui::controlClass::staticText, u"Korvalo v5.0", ui::style::visible,
        { 67, 22, 88, 10 } },
    { control::aboutPurpose, ui::controlClass::staticText, u"Device lock and privacy suite",
        ui::style::visible, { 67, 34, 88, 20 } },
    { ui::idOk, ui::controlClass::button, u"OK",
        ui::style::visible | ui::style::tabStop | ui::style::defaultPushButton, { 110, 128, 40, 14 } },
};
inline constexpr ui::DialogTemplate aboutBoxTemplate { u"About", ui::style::popup | ui::style::visible,
    { u"Tahoma", 8 }, { 0, 0, 160, 200 }, aboutBoxItems };

} // namespace kv::res
