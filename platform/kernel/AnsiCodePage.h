#pragma once

// The device's ANSI code page, Windows-1252 for every locale the device offers (see Locale.h):
// the 8-bit text that the handheld's multi-byte calls and its C library's text streams speak.

#include <string>
#include <string_view>

namespace kv::kernel {

// Each character becomes one byte; a character the code page lacks (a surrogate pair counts as
// one character) becomes '?', the handheld's default character.
std::string toAnsiCodePage(std::u16string_view text);
// Every byte is one character; the five bytes the code page leaves undefined keep their value.
std::u16string fromAnsiCodePage(std::string_view bytes);
char16_t fromAnsiByte(unsigned char byte);

} // namespace kv::kernel
