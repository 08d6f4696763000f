#pragma once

// Keeps the shell's own notifications quiet while the device is locked: the locked screen silences
// every notification class as the last step of its start, after the previous options are saved
// in the program folder, and the lock cycle puts them back after the locked screen has closed.
//
// The shell's options are not touched yet: both steps leave them as they are.

#include <string_view>

namespace kv::NotificationGuard {

inline void saveAndSilence(std::u16string_view /*programFolder*/)
{
}
inline void restore(std::u16string_view /*programFolder*/)
{
}

} // namespace kv::NotificationGuard
