#pragma once

// A device path spelled as the file system stores it. Paths resolve case-insensitively, so one
// file answers to many spellings; module lists and other places that compare paths exactly need
// the one spelling the file really has, as the handheld's loader reports it.

#include <optional>
#include <string>
#include <string_view>

namespace kv::kernel {

// `\program files\KORVALO\korvalo.exe` → `\Program Files\Korvalo\Korvalo.exe` when those are the
// stored names. Components that do not exist keep the spelling given; nullopt when the path does
// not resolve (see resolveDevicePath).
std::optional<std::u16string> canonicalDevicePath(std::u16string_view devicePath);

} // namespace kv::kernel
