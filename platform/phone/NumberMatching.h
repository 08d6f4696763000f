#pragma once

// How the contact store matches a caller's number to a stored one. Both are reduced to their
// digits: separators (blanks, '-', '.', '/', parentheses) and a leading '+' drop out, and the number
// ends at an extension or dial-string mark ('x', 'X', ',', ';', 'p', 'P', 'w', 'W'). Numbers of 8
// digits or more match when their last 8 digits agree, so "+44 20 7946 0958", "0044 20 7946 0958"
// and "020 7946 0958" are one number whatever prefix is dialled; shorter numbers match only
// themselves exactly. A text without digits ("Unknown number") matches nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv::phone {

inline constexpr std::size_t significantDigits = 8;

// The digits of a number up to its extension.
std::string numberDigits(std::u16string_view number);
// What two matching numbers share: the last 8 digits, or all of a shorter number's; none without digits.
std::optional<std::string> numberMatchKey(std::u16string_view number);
// How many trailing digits two digit texts share; ranks several matches, the closest first.
std::size_t sharedTrailingDigits(std::string_view first, std::string_view second);

} // namespace kv::phone
