#pragma once

// The programs a device starts when it boots, as its registry lists them: string values
// "Launch10", "Launch20"... under HKEY_LOCAL_MACHINE "Init", each a device path, started in the
// order of their numbers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::emu {

inline constexpr std::u16string_view bootProgramsKey = u"Init";

std::vector<std::u16string> bootPrograms();
bool addBootProgram(std::uint32_t order, std::u16string_view devicePath);

} // namespace kv::emu
