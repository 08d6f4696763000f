/*
 * Describes the lock, keypad, password and prompt windows as compile-time tables that code fills,
 * hides and moves once a window exists. Several controls lie on top of one another because they
 * belong to different modes, so whoever opens a window has to choose which of them show. The
 * prompt comes in two layouts with the same control numbers, which lets one handler serve both.
 * None of these windows carries the visible style itself, unlike the images list.
 */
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
    // The prompt has a number for each orientation; the other windows have a single one.
    inline constexpr std::uint16_t lockScreen = 102;
    inline constexpr std::uint16_t password = 142;
    inline constexpr std::uint16_t passwordPrompt = 223;
    inline constexpr std::uint16_t passwordPromptLandscape = 225;
    inline constexpr std::uint16_t keypad = 183;
} // namespace dialog

namespace control {
    inline constexpr std::uint32_t passwordEdit = 1006;
    // The password screen's buttons have their own numbers, not the dialog's OK and Cancel as on
    // the keypad and the prompt. A handler that tests only for 1 and 2 would miss them.
    inline constexpr std::uint32_t passwordOk = 1007;
    inline constexpr std::uint32_t passwordCancel = 1009;
    inline constexpr std::uint32_t passwordConfiguration = 1011;
    inline constexpr std::uint32_t passwordAbout = 1020;
    inline constexpr std::uint32_t passwordHeading = 1040;
    inline constexpr std::uint32_t ownerNotes = 1125;
    inline constexpr std::uint32_t passwordDisabledNotice = 1181;
    inline constexpr std::uint32_t promptConfirmation = 1053;
    inline constexpr std::uint32_t promptPassword = 1056;
    inline constexpr std::uint32_t promptCurrentHint = 1099;
    inline constexpr std::uint32_t promptNewHint = 1183;
    inline constexpr std::uint32_t promptConfirmationLabel = 1188;
    // Shared by texts that need no number of their own, such as "Password:" in both prompt
    // layouts. Don't use it for a control that code has to find.
    inline constexpr std::uint32_t label = 0xFFFF;
    // The keypad's OK and Cancel keys are the dialog's own OK and Cancel (1 and 2).
    inline constexpr std::uint32_t keypadDigit1 = 1068;
    inline constexpr std::uint32_t keypadDigit2 = 1069;
    // The digit can't be had by subtracting from the number, as the steps are uneven: 1068 - 1067
    // gives 1 and 1069 - 1067 gives 2, but 1071 - 1067 gives 4 for the key 3. Map each number by
    // name.
    inline constexpr std::uint32_t keypadDigit3 = 1071;
    inline constexpr std::uint32_t keypadDigit4 = 1073;
    inline constexpr std::uint32_t keypadDigit5 = 1075;
    inline constexpr std::uint32_t keypadDigit6 = 1077;
    inline constexpr std::uint32_t keypadDigit7 = 1079;
    inline constexpr std::uint32_t keypadDigit8 = 1081;
    inline constexpr std::uint32_t keypadDigit9 = 1083;
    inline constexpr std::uint32_t keypadDigit0 = 1086;
    inline constexpr std::uint32_t keypadHint = 1147;
    inline constexpr std::uint32_t keypadDisabledNotice = 1182;
} // namespace control

// The inactivity monitor knows a lock period by a top-level window with this title.
inline constexpr std::u16string_view lockScreenTitle = u"Korvalo";
// This title and the two below differ from lockScreenTitle, so a search for that title doesn't
// take one of these windows for the locked screen.
inline constexpr std::u16string_view passwordScreenTitle = u"Unlock";
inline constexpr std::u16string_view passwordPromptTitle = u"Enter Password";
inline constexpr std::u16string_view keypadTitle = u"Dialog";

// The title has to stay lockScreenTitle, since the window is recognised by it. The empty item list
// means that the template brings no child controls; whatever appears in the window comes from
// code.
inline constexpr ui::DialogTemplate lockScreenTemplate { lockScreenTitle,
    ui::style::popup | ui::style::caption, { u"System", 8 }, { 0, 0, 160, 200 }, {} };

// An owner-drawn button paints nothing by itself: its parent is asked to draw it in each state.
// Texts such as "OK Button" therefore appear only if the drawing code puts them there. The
// password screen and the keypad share this style.
inline constexpr std::uint32_t passwordButtonStyle
    = ui::style::visible | ui::style::tabStop | ui::style::ownerDrawButton;

// The disabled notice spans 44 to 77 from top to bottom and so covers both the heading (45 to 59)
// and the edit field (61 to 75). It starts without the visible style; code that shows it should
// hide those two, and the reverse. The buttons begin at 77, just below it, and stay usable in both
// modes.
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

// The window is 160 wide, so the two corner buttons, at 0 and 130 with a width of 30, touch its
// sides, and the owner's notes fit between them from 30 to 126.
inline constexpr ui::DialogTemplate passwordTemplate { passwordScreenTitle, ui::style::popup,
    { u"Tahoma", 8 }, { 0, 0, 160, 210 }, passwordItems };

// The numeric keypad: twelve image keys in a grid, the hint that leads to the password screen and the
// notice of the disabled-password mode.
inline constexpr ui::DialogItem keypadItems[] = {
    { control::keypadDigit1, ui::controlClass::button, u"1", passwordButtonStyle, { 10, 2, 40, 40 } },
    { control::keypadDigit2, ui::controlClass::button, u"2", passwordButtonStyle, { 60, 2, 40, 40 } },
    { control::keypadDigit3, ui::controlClass::button, u"3", passwordButtonStyle, { 110, 2, 40, 40 } },
    { control::keypadDigit4, ui::controlClass::button, u"4", passwordButtonStyle, { 10, 49, 40, 40 } },
    { control::keypadDigit5, ui::controlClass::button, u"5", passwordButtonStyle, { 60, 49, 40, 40 } },
    { control::keypadDigit6, ui::controlClass::button, u"6", passwordButtonStyle, { 110, 49, 40, 40 } },
    { control::keypadDigit7, ui::controlClass::button, u"7", passwordButtonStyle, { 10, 95, 40, 40 } },
    { control::keypadDigit8, ui::controlClass::button, u"8", passwordButtonStyle, { 60, 95, 40, 40 } },
    { control::keypadDigit9, ui::controlClass::button, u"9", passwordButtonStyle, { 110, 95, 40, 40 } },
    { ui::idOk, ui::controlClass::button, u"OK", passwordButtonStyle, { 10, 142, 40, 40 } },
    { control::keypadDigit0, ui::controlClass::button, u"0", passwordButtonStyle, { 60, 142, 40, 40 } },
    { ui::idCancel, ui::controlClass::button, u"X", passwordButtonStyle, { 110, 142, 40, 40 } },
    { control::keypadHint, ui::controlClass::staticText, u"Tap ' X ' to display the Password Screen",
        ui::style::visible | ui::style::staticCenter | ui::style::staticNotify, { 0, 185, 160, 10 } },
    { control::keypadDisabledNotice, ui::controlClass::staticText,
        u"PASSWORD DISABLED Tap ' Checkmark ' below to unlock the device!",
        ui::style::visible | ui::style::staticCenter, { 30, 49, 100, 33 } },
};

// Keys of 40 units stand in columns at 10, 60 and 110, which leaves 10 between them and at both
// sides. The disabled notice starts visible here, unlike the one on the password screen, and lies
// over the row of 4, 5 and 6, so it has to be hidden while digits are entered. The hint has the
// notify style because a plain static text doesn't report taps to its dialog.
inline constexpr ui::DialogTemplate keypadTemplate { keypadTitle, ui::style::popup, { u"Tahoma", 8 },
    { 0, 0, 160, 200 }, keypadItems };

// Shared by the password and confirmation fields of both layouts, so that both mask their text and
// scroll alike when it is longer than the field.
inline constexpr std::uint32_t promptEditStyle = ui::style::visible | ui::style::tabStop | ui::style::border
    | ui::style::editPassword | ui::style::editAutoHorizontalScroll;

// The prompt's two layouts: the hints above the fields in portrait, beside the buttons in landscape.
inline constexpr ui::DialogItem passwordPromptItems[] = {
    { control::promptCurrentHint, ui::controlClass::staticText,
        u"Enter the current Korvalo password to proceed.", ui::style::visible, { 6, 20, 135, 20 } },
    { control::promptNewHint, ui::controlClass::staticText,
        u"Enter a unique password to encrypt long term files.", ui::style::visible, { 6, 20, 135, 20 } },
    { control::label, ui::controlClass::staticText, u"Password:", ui::style::visible, { 6, 46, 60, 10 } },
    { control::promptPassword, ui::controlClass::edit, u"", promptEditStyle, { 6, 57, 135, 13 } },
    { control::promptConfirmationLabel, ui::controlClass::staticText, u"Confirm Password:",
        ui::style::visible, { 6, 76, 80, 10 } },
    { control::promptConfirmation, ui::controlClass::edit, u"", promptEditStyle, { 6, 87, 135, 13 } },
    { ui::idOk, ui::controlClass::button, u"OK",
        ui::style::visible | ui::style::tabStop | ui::style::defaultPushButton, { 20, 110, 45, 16 } },
    { ui::idCancel, ui::controlClass::button, u"Cancel", ui::style::visible | ui::style::tabStop,
        { 80, 110, 45, 16 } },
};
// Both hints occupy the same rectangle and start visible, so the opener must hide the one that
// doesn't apply. The confirmation label and field are separate controls with their own numbers, so
// they can be hidden as a pair when only one password is asked for.
inline constexpr ui::DialogTemplate passwordPromptTemplate { passwordPromptTitle, ui::style::popup,
    { u"Tahoma", 8 }, { 0, 0, 160, 200 }, passwordPromptItems };

// The labels move from above the fields to their left, which saves height: the buttons end at 76 +
// 16 = 92 here, against 110 + 16 = 126 in portrait. Each label sits 2 units lower than its field
// (38 against 36, 56 against 54) to bring the texts level. The hints overlap here as well.
inline constexpr ui::DialogItem passwordPromptLandscapeItems[] = {
    { control::promptCurrentHint, ui::controlClass::staticText,
        u"Enter the current Korvalo password to proceed.", ui::style::visible, { 6, 20, 185, 12 } },
    { control::promptNewHint, ui::controlClass::staticText,
        u"Enter a unique password to encrypt long term files.", ui::style::visible, { 6, 20, 185, 12 } },
    { control::label, ui::controlClass::staticText, u"Password:", ui::style::visible, { 6, 38, 60, 10 } },
    { control::promptPassword, ui::controlClass::edit, u"", promptEditStyle, { 70, 36, 115, 13 } },
    { control::promptConfirmationLabel, ui::controlClass::staticText, u"Confirm Password:",
        ui::style::visible, { 6, 56, 62, 10 } },
    { control::promptConfirmation, ui::controlClass::edit, u"", promptEditStyle, { 70, 54, 115, 13 } },
    { ui::idOk, ui::controlClass::button, u"OK",
        ui::style::visible | ui::style::tabStop | ui::style::defaultPushButton, { 50, 76, 45, 16 } },
    { ui::idCancel, ui::controlClass::button, u"Cancel", ui::style::visible | ui::style::tabStop,
        { 110, 76, 45, 16 } },
};
// Title and font match the portrait template; only the size and the item table differ. A change to
// a text or style in one table has to be repeated in the other.
inline constexpr ui::DialogTemplate passwordPromptLandscapeTemplate { passwordPromptTitle, ui::style::popup,
    { u"Tahoma", 8 }, { 0, 0, 213, 160 }, passwordPromptLandscapeItems };

} // namespace kv::res
