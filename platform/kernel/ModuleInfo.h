#pragma once

// Which program file this process runs from, as a device path. The device daemon passes it in
// KV_MODULE_PATH when it starts a program; everything a program keeps beside itself is found from it.

#include <string>
#include <string_view>

namespace kv::kernel {

inline constexpr const char* modulePathVariable = "KV_MODULE_PATH";

// The program's device path (`\Program Files\Korvalo\Korvalo.exe`); empty when unknown.
std::u16string moduleFileName();
// Overrides the environment, for tests and host tools; an empty path goes back to the environment.
void setModuleFileName(std::u16string_view devicePath);

// The program's folder: its path up to, not including, the last backslash (empty at the root or when
// unknown).
std::u16string programFolder();
// `name` inside the program folder: programFolder() + `\` + name.
std::u16string programFilePath(std::u16string_view name);

} // namespace kv::kernel
