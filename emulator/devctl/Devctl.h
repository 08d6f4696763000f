#pragma once

// devctl's entry: global options, dispatch through the command table, and printing of the
// outcome as text or JSON with the exit status.

#include <ostream>
#include <string>
#include <vector>

namespace kv::emu::devctl {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

inline constexpr const char* deviceVariable = "KV_DEVICE";

// `arguments` excludes the program name.
int runDevctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace kv::emu::devctl
