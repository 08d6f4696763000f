#pragma once

// What the device shell and the programs that work with it agree on: the class names of the
// shell's windows and the registered messages its task bar and input panel answer.

#include <cstdint>
#include <string_view>

namespace kv::shell {

inline constexpr std::u16string_view desktopClass = u"DesktopExplorerWindow";
inline constexpr std::u16string_view taskBarClass = u"HHTaskBar";
inline constexpr std::u16string_view inputButtonClass = u"MS_SIPBUTTON";
inline constexpr std::u16string_view inputPanelClass = u"SipWndClass";
// The pop-up the shell shows for a notification with the dialog action that came due.
inline constexpr std::u16string_view reminderClass = u"Dialog";
inline constexpr std::u16string_view reminderTitle = u"Reminder";
// The menu the start icon opens: Today and the programs the shell lists.
inline constexpr std::u16string_view startMenuClass = u"StartMenu";
inline constexpr std::u16string_view startMenuTitle = u"Start";
// The folder whose shortcuts and programs the Start menu lists.
inline constexpr std::u16string_view startMenuProgramsFolder = u"\\Windows\\Start Menu\\Programs";

// To the task bar: wParam a top-level window, lParam the full-screen flags it asks for.
inline constexpr std::u16string_view fullScreenMessage = u"ShellFullScreen";
// To the task bar: wParam a top-level window, lParam a Done-button state (doneButton*).
inline constexpr std::u16string_view doneButtonMessage = u"ShellDoneButton";
// To the input panel: wParam 1 shows it, 0 hides it.
inline constexpr std::u16string_view inputPanelStateMessage = u"ShellInputPanelState";

// devd tells the registered task bar about top-level windows with this registered message:
// wParam the event, lParam the window.
inline constexpr std::u16string_view shellHookMessage = u"SHELLHOOK";
inline constexpr std::uint32_t hookWindowDestroyed = 2;
inline constexpr std::uint32_t hookWindowActivated = 4;
// devd tells the registered task bar with this registered message that a notification with the
// dialog action came due: wParam its handle in the notification database.
inline constexpr std::u16string_view reminderDueMessage = u"ShellReminderDue";

// Full-screen flags, with the handheld's values.
inline constexpr std::uint32_t showTaskBar = 0x01;
inline constexpr std::uint32_t hideTaskBar = 0x02;
inline constexpr std::uint32_t showInputButton = 0x04;
inline constexpr std::uint32_t hideInputButton = 0x08;
inline constexpr std::uint32_t showStartIcon = 0x10;
inline constexpr std::uint32_t hideStartIcon = 0x20;

// Done-button states, with the handheld's values.
inline constexpr std::uint32_t doneButtonShow = 1;
inline constexpr std::uint32_t doneButtonHide = 2;

// The Done button's command, as a dialog's OK.
inline constexpr std::uint32_t doneCommand = 1;

// HKEY_LOCAL_MACHINE: one subkey per Today screen item, with "Order" and "Enabled" (DWORD) and
// the item's line "Text"; the Today screen reads it again on WM_WININICHANGE with todayRefresh.
inline constexpr std::u16string_view todayItemsKey = u"Software\\Microsoft\\Today\\Items";
inline constexpr std::uint32_t todayRefresh = 0xF2;

// HKEY_LOCAL_MACHINE: one subkey per assigned hardware button, named "40" and the button's virtual
// key in upper-case hex ("40C1" for the first application button), whose default value (REG_SZ)
// is the program to start, a device path in double quotes when it holds a blank, then arguments.
inline constexpr std::u16string_view buttonAssignmentsKey = u"Software\\Microsoft\\Shell\\Keys";

} // namespace kv::shell
