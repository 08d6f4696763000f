#pragma once

// Text that came from the device (window titles, class names, process names, registry strings,
// file names, log lines) made safe to print: a program on the device must not be able to move a
// terminal's cursor, clear its screen or forge lines of a listing or a log.

#include <string>
#include <string_view>

namespace kv::emu {

// True for the C0 controls, DEL and the C1 controls.
bool isControlCharacter(char32_t codePoint);

// UTF-8 text with every control character written as an escape (`\x0a`, `\x7f`, `\u0085`) and
// every byte that is not part of valid UTF-8 as `\xNN`; everything else is kept as it is.
std::string printableText(std::string_view utf8);

} // namespace kv::emu
