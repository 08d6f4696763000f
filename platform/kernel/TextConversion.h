#pragma once

// Device text is UTF-16; host paths, fonts and logs are UTF-8. These are the only crossings.

#include <optional>
#include <string>
#include <string_view>

namespace kv::kernel {

// Invalid sequences become U+FFFD rather than failing: text from outside is never trusted to be well formed.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// The value of a hexadecimal digit of either case; nullopt for any other character.
std::optional<int> hexDigitValue(char16_t unit);

} // namespace kv::kernel
