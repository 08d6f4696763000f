#pragma once

// The input panel's input methods, each known by a 16-byte class id: which one is current,
// selecting another, and the registry form of class ids ("{42429667-ae04-11d0-a4f8-00aa00a749b9}").
// Installed methods are listed under HKEY_CLASSES_ROOT "CLSID\{id}" with "IsSIPInputMethod" "1";
// the current one is HKEY_CURRENT_USER "ControlPanel\Sip" "DefaultIm".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::shell {

using ClassId = std::array<std::uint8_t, 16>;

inline constexpr std::u16string_view keyboardInputMethod = u"{42429667-AE04-11D0-A4F8-00AA00A749B9}";
inline constexpr std::u16string_view letterPadInputMethod = u"{8A1C4E52-3B7D-4F0A-9C61-2D5E7F803B14}";

// The registry form with braces, any letter case; the first three groups are stored
// little-endian, the last two byte by byte, as the handheld lays out a class id.
std::optional<ClassId> classIdFromString(std::u16string_view text);
std::u16string classIdToString(const ClassId& id); // upper-case hex, with braces

// The current input method; nullopt when none is set.
std::optional<ClassId> currentInputMethod();
// False (nothing changes) for a class id that is no installed input method.
bool selectInputMethod(const ClassId& id);
// The display name of an installed input method, empty when unknown.
std::u16string inputMethodName(const ClassId& id);

// The factory input methods (the keyboard, current, and the letter pad).
bool registerFactoryInputMethods();

} // namespace kv::shell
