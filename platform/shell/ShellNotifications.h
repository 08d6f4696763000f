#pragma once

// The shell's notifications (the missed-call notice, for one) as the shell keeps them in the
// registry: HKEY_LOCAL_MACHINE "System\State\Shell\Notifications\{class id}\{id in decimal}",
// one subkey per notification with "Priority", "Duration", "Flags" (DWORD), "Title" and "HTML"
// (REG_SZ). The phone and the shell write them; other programs enumerate the subkeys of a class
// and read each notification's data.

#include "platform/shell/InputMethods.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::shell {

inline constexpr std::u16string_view shellNotificationsKey = u"System\\State\\Shell\\Notifications";
inline constexpr std::u16string_view missedCallNotificationClass = u"{A877D660-239C-47A7-9304-0D347F580408}";

// The size a reader puts in `size`, as the handheld's data block measures.
inline constexpr std::uint32_t shellNotificationDataSize = 56;

struct ShellNotificationData {
    std::uint32_t size = shellNotificationDataSize;
    std::uint32_t id = 0;
    std::uint32_t priority = 0;
    std::uint32_t durationSeconds = 0;
    std::uint32_t flags = 0;
    ClassId classId {};
    std::u16string title;
    std::u16string html;
};

// The key of one class's notifications, under HKEY_LOCAL_MACHINE.
std::u16string shellNotificationClassKey(const ClassId& classId);

// Adds the notification under its class and id; errorAlreadyExists when that id is taken, the
// registry's error when it cannot be written. The handheld's error value.
std::uint32_t addShellNotification(const ShellNotificationData& data);
// errorFileNotFound when there is no such notification.
std::uint32_t removeShellNotification(const ClassId& classId, std::uint32_t id);
// Fills `data` (title, HTML and numbers, with its class and id); errorInvalidParameter unless
// data.size is shellNotificationDataSize, errorFileNotFound for an unknown notification.
std::uint32_t getShellNotificationData(const ClassId& classId, std::uint32_t id, ShellNotificationData& data);

} // namespace kv::shell
