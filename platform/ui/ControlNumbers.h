#pragma once

// The numbers of controls and dialogs with the handheld's values: messages, notification codes,
// styles, item states and the results dialogs and message boxes end with. Programs compare them
// with the numbers their screens were designed with, so they never change.

#include <cstdint>

namespace kv::ui {

namespace message {
    inline constexpr std::uint32_t enable = 0x000A;
    inline constexpr std::uint32_t setRedraw = 0x000B;
    inline constexpr std::uint32_t drawItem = 0x002B;
    inline constexpr std::uint32_t notify = 0x004E;
    inline constexpr std::uint32_t initDialog = 0x0110;
    inline constexpr std::uint32_t colorEdit = 0x0133;
    inline constexpr std::uint32_t colorListBox = 0x0134;
    inline constexpr std::uint32_t colorButton = 0x0135;
    inline constexpr std::uint32_t colorDialog = 0x0136;
    inline constexpr std::uint32_t colorStatic = 0x0138;
    // Buttons.
    inline constexpr std::uint32_t getCheck = 0x00F0;
    inline constexpr std::uint32_t setCheck = 0x00F1;
    inline constexpr std::uint32_t click = 0x00F5;
    // Edits.
    inline constexpr std::uint32_t limitText = 0x00C5;
    inline constexpr std::uint32_t setPasswordChar = 0x00CC;
    inline constexpr std::uint32_t setReadOnly = 0x00CF;
    // Ours: a post aimed at a control rides to its top-level window under this number. It lies in
    // the system's range, which no program uses for its own messages.
    inline constexpr std::uint32_t controlPost = 0x03F0;
} // namespace message

// Notification codes in the high word of a command from a control.
namespace notification {
    inline constexpr std::uint32_t clicked = 0; // buttons and notify-style statics
    inline constexpr std::uint32_t editSetFocus = 0x0100;
    inline constexpr std::uint32_t editKillFocus = 0x0200;
    inline constexpr std::uint32_t editChange = 0x0300;
    inline constexpr std::uint32_t editUpdate = 0x0400;
    inline constexpr std::uint32_t editMaxText = 0x0501;
} // namespace notification

namespace style {
    inline constexpr std::uint32_t popup = 0x80000000;
    inline constexpr std::uint32_t caption = 0x00C00000;
    inline constexpr std::uint32_t border = 0x00800000;
    inline constexpr std::uint32_t group = 0x00020000;
    inline constexpr std::uint32_t tabStop = 0x00010000;
    // Dialogs.
    inline constexpr std::uint32_t dialogSetFont = 0x0040;
    inline constexpr std::uint32_t dialogModalFrame = 0x0080;
    inline constexpr std::uint32_t dialogCenter = 0x0800;
    // Buttons: the low four bits are the kind.
    inline constexpr std::uint32_t buttonKindMask = 0x000F;
    inline constexpr std::uint32_t pushButton = 0x0000;
    inline constexpr std::uint32_t defaultPushButton = 0x0001;
    inline constexpr std::uint32_t checkBox = 0x0002;
    inline constexpr std::uint32_t autoCheckBox = 0x0003;
    inline constexpr std::uint32_t radioButton = 0x0004;
    inline constexpr std::uint32_t threeState = 0x0005;
    inline constexpr std::uint32_t autoThreeState = 0x0006;
    inline constexpr std::uint32_t groupBox = 0x0007;
    inline constexpr std::uint32_t autoRadioButton = 0x0009;
    inline constexpr std::uint32_t ownerDrawButton = 0x000B;
    inline constexpr std::uint32_t buttonLeftText = 0x0020;
    // Statics: the low five bits are the kind.
    inline constexpr std::uint32_t staticKindMask = 0x001F;
    inline constexpr std::uint32_t staticLeft = 0x0000;
    inline constexpr std::uint32_t staticCenter = 0x0001;
    inline constexpr std::uint32_t staticRight = 0x0002;
    inline constexpr std::uint32_t staticIcon = 0x0003;
    inline constexpr std::uint32_t staticLeftNoWordWrap = 0x000C;
    inline constexpr std::uint32_t staticBitmap = 0x000E;
    inline constexpr std::uint32_t staticNotify = 0x0100;
    inline constexpr std::uint32_t staticCenterImage = 0x0200;
    // Edits.
    inline constexpr std::uint32_t editCenter = 0x0001;
    inline constexpr std::uint32_t editRight = 0x0002;
    inline constexpr std::uint32_t editMultiLine = 0x0004;
    inline constexpr std::uint32_t editPassword = 0x0020;
    inline constexpr std::uint32_t editAutoHorizontalScroll = 0x0080;
    inline constexpr std::uint32_t editReadOnly = 0x0800;
    inline constexpr std::uint32_t editNumber = 0x2000;
} // namespace style

// The check state of check boxes and radio buttons.
inline constexpr std::uint32_t unchecked = 0;
inline constexpr std::uint32_t checked = 1;
inline constexpr std::uint32_t indeterminate = 2;

// Owner-drawn items: the kind of control, what to draw and the item's state bits.
namespace ownerDraw {
    inline constexpr std::uint32_t button = 4;
    inline constexpr std::uint32_t drawEntire = 0x0001;
    inline constexpr std::uint32_t selectionChanged = 0x0002;
    inline constexpr std::uint32_t focusChanged = 0x0004;
    inline constexpr std::uint32_t selected = 0x0001;
    inline constexpr std::uint32_t grayed = 0x0002;
    inline constexpr std::uint32_t disabled = 0x0004;
    inline constexpr std::uint32_t checked = 0x0008;
    inline constexpr std::uint32_t focus = 0x0010;
} // namespace ownerDraw

// What dialogs and message boxes end with.
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;
// The identifier of controls nobody addresses (labels).
inline constexpr std::uint32_t idStatic = 0xFFFF;

// Message box styles: buttons in the low four bits, the icon in the next four.
namespace messageBoxStyle {
    inline constexpr std::uint32_t ok = 0x0000;
    inline constexpr std::uint32_t okCancel = 0x0001;
    inline constexpr std::uint32_t yesNoCancel = 0x0003;
    inline constexpr std::uint32_t yesNo = 0x0004;
    inline constexpr std::uint32_t buttonsMask = 0x000F;
    inline constexpr std::uint32_t iconError = 0x0010;
    inline constexpr std::uint32_t iconQuestion = 0x0020;
    inline constexpr std::uint32_t iconWarning = 0x0030;
    inline constexpr std::uint32_t iconInformation = 0x0040;
    inline constexpr std::uint32_t iconMask = 0x00F0;
    inline constexpr std::uint32_t defaultButton2 = 0x0100;
    inline constexpr std::uint32_t setForeground = 0x00010000;
    inline constexpr std::uint32_t topMost = 0x00040000;
} // namespace messageBoxStyle

} // namespace kv::ui
