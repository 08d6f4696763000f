#pragma once

// Dialog templates of the locked screen and the password screen. Both are made full screen and
// laid out at run time, so their rectangles here are only starting points.

#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageNumbers.h"

#include <cstdint>

namespace kv::res {

namespace dialog {
    inline constexpr std::uint16_t lockScreen = 102;
    inline constexpr std::uint16_t password = 142;
} // namespace dialog

namespace control {
    inline constexpr std::uint32_t passwordEdit = 1006;
    inline constexpr std::uint32_t passwordOk = 1007;
    inline constexpr std::uint32_t passwordCancel = 1009;
    inline constexpr std::uint32_t passwordConfiguration = 1011;
    inline constexpr std::uint32_t passwordAbout = 1020;
    inline constexpr std::uint32_t passwordHeading = 1040;
    inline constexpr std::uint32_t ownerNotes = 1125;
    inline constexpr std::uint32_t passwordDisabledNotice = 1181;
} // namespace control

// The inactivity monitor knows a lock period by a top-level window with this title.
inline constexpr std::u16string_view lockScreenTitle = u"Korvalo";
inline constexpr std::u16string_view passwordScreenTitle = u"Unlock";

inline constexpr ui::DialogTemplate lockScreenTemplate { lockScreenTitle,
    ui::style::popup | ui::style::caption, { u"System", 8 }, { 0, 0, 160, 200 }, {} };

inline constexpr std::uint32_t passwordButtonStyle
    = ui::style::visible | ui::style::tabStop | ui::style::ownerDrawButton;

inline constexpr ui::DialogItem passwordItems[] = {
    { control::passwordHeading, ui::controlClass::staticText, u"Enter Password:", ui::style::visible,
        { 25, 45, 110, 14 } },
    { control::passwordEdit, ui::controlClass::edit, u"",
        ui::style::visible | ui::style::tabStop | ui::style::border | ui::style::editPassword
            | ui::style::editAutoHorizontalScroll,
        { 28, 61, 104, 14 } },
    { control::passwordOk, ui::controlClass::button, u"OK Button", passwordButtonStyle, { 44, 77, 30, 29 } },
    { control::passwordCancel, ui::controlClass::button, u"Cancel Button", passwordButtonStyle,
        { 85, 77, 30, 29 } },
    { control::passwordConfiguration, ui::controlClass::button, u"", passwordButtonStyle,
        { 0, 156, 30, 29 } },
    { control::passwordAbout, ui::controlClass::button, u"", passwordButtonStyle, { 130, 156, 30, 29 } },
    { control::ownerNotes, ui::controlClass::staticText, u"", ui::style::visible | ui::style::staticCenter,
        { 30, 153, 96, 49 } },
    { control::passwordDisabledNotice, ui::controlClass::staticText,
        u"PASSWORD DISABLED Tap ' Checkmark ' below to unlock the device!", ui::style::staticCenter,
        { 23, 44, 113, 33 } },
};

inline constexpr ui::DialogTemplate passwordTemplate { passwordScreenTitle, ui::style::popup,
    { u"Tahoma", 8 }, { 0, 0, 160, 210 }, passwordItems };

} // namespace kv::res
