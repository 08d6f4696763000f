#pragma once

// Window message numbers, style bits and key codes with the handheld's values: they cross
// processes and are compared with numbers other programs use, so they never change.

#include <cstdint>

namespace kv::ui {

namespace message {
    inline constexpr std::uint32_t create = 0x0001;
    inline constexpr std::uint32_t destroy = 0x0002;
    inline constexpr std::uint32_t size = 0x0005;
    inline constexpr std::uint32_t activate = 0x0006;
    inline constexpr std::uint32_t setFocus = 0x0007;
    inline constexpr std::uint32_t killFocus = 0x0008;
    inline constexpr std::uint32_t paint = 0x000F;
    inline constexpr std::uint32_t close = 0x0010;
    inline constexpr std::uint32_t quit = 0x0012;
    inline constexpr std::uint32_t eraseBackground = 0x0014;
    inline constexpr std::uint32_t settingChange = 0x001A;
    inline constexpr std::uint32_t keyDown = 0x0100;
    inline constexpr std::uint32_t keyUp = 0x0101;
    inline constexpr std::uint32_t character = 0x0102;
    inline constexpr std::uint32_t command = 0x0111;
    inline constexpr std::uint32_t timer = 0x0113;
    inline constexpr std::uint32_t stylusMove = 0x0200; // the mouse-move number
    inline constexpr std::uint32_t stylusDown = 0x0201; // left button down
    inline constexpr std::uint32_t stylusUp = 0x0202;
    inline constexpr std::uint32_t hotKey = 0x0312;
    inline constexpr std::uint32_t user = 0x0400;
    // Registered message names get numbers from here on.
    inline constexpr std::uint32_t firstRegistered = 0xC000;
} // namespace message

// Activation states carried by the activate message's low word.
inline constexpr std::uint32_t activeInactive = 0;
inline constexpr std::uint32_t activeActive = 1;
inline constexpr std::uint32_t activeByClick = 2;

namespace style {
    inline constexpr std::uint32_t child = 0x40000000;
    inline constexpr std::uint32_t visible = 0x10000000;
    inline constexpr std::uint32_t disabled = 0x08000000;
    inline constexpr std::uint32_t exTopMost = 0x00000008;
    // Never becomes the foreground window: the shell's bars and input panel, which a tap must
    // not take the focus from the program being typed into.
    inline constexpr std::uint32_t exNoActivate = 0x08000000;
} // namespace style

// Slots of the set-window-long call.
namespace windowLong {
    inline constexpr std::int32_t procedure = -4;
    inline constexpr std::int32_t style = -16;
    inline constexpr std::int32_t exStyle = -20;
} // namespace windowLong

// Bits of the set-window-position call and its special insert-after values.
namespace position {
    inline constexpr std::uint32_t noSize = 0x0001;
    inline constexpr std::uint32_t noMove = 0x0002;
    inline constexpr std::uint32_t noZOrder = 0x0004;
    inline constexpr std::uint32_t noRedraw = 0x0008;
    inline constexpr std::uint32_t noActivate = 0x0010;
    inline constexpr std::uint32_t showWindow = 0x0040;
    inline constexpr std::uint32_t hideWindow = 0x0080;
    inline constexpr std::uint32_t top = 0;
    inline constexpr std::uint32_t bottom = 1;
    inline constexpr std::uint32_t topMost = 0xFFFFFFFF;
    inline constexpr std::uint32_t notTopMost = 0xFFFFFFFE;
} // namespace position

// Show commands.
inline constexpr std::uint32_t showHide = 0;
inline constexpr std::uint32_t showNormal = 1;
inline constexpr std::uint32_t showNoActivate = 4;
inline constexpr std::uint32_t show = 5;

// Hot-key modifiers; the Windows-key modifier is the one the locked screen uses.
namespace modifier {
    inline constexpr std::uint32_t alt = 0x0001;
    inline constexpr std::uint32_t control = 0x0002;
    inline constexpr std::uint32_t shift = 0x0004;
    inline constexpr std::uint32_t windows = 0x0008;
    inline constexpr std::uint32_t keyUp = 0x1000;
} // namespace modifier

// Flags of the key-event call.
inline constexpr std::uint32_t keyEventKeyUp = 0x0002;
inline constexpr std::uint32_t keyEventSilent = 0x0004;

// Hardware buttons and keys.
namespace key {
    inline constexpr std::uint8_t back = 0x08;
    inline constexpr std::uint8_t tab = 0x09;
    inline constexpr std::uint8_t enter = 0x0D;
    inline constexpr std::uint8_t shift = 0x10;
    inline constexpr std::uint8_t escape = 0x1B; // the cancel key of dialogs
    inline constexpr std::uint8_t space = 0x20;
    inline constexpr std::uint8_t lineEnd = 0x23;
    inline constexpr std::uint8_t home = 0x24;
    inline constexpr std::uint8_t left = 0x25;
    inline constexpr std::uint8_t up = 0x26;
    inline constexpr std::uint8_t right = 0x27;
    inline constexpr std::uint8_t down = 0x28;
    inline constexpr std::uint8_t deleteKey = 0x2E;
    inline constexpr std::uint8_t windows = 0x5B;
    inline constexpr std::uint8_t leftSoftKey = 0x70;
    inline constexpr std::uint8_t rightSoftKey = 0x71;
    inline constexpr std::uint8_t talk = 0x72;
    inline constexpr std::uint8_t end = 0x73;
    inline constexpr std::uint8_t flip = 0x80;
    inline constexpr std::uint8_t app1 = 0xC1;
    inline constexpr std::uint8_t app6 = 0xC6;
    inline constexpr std::uint8_t power = 0xDF;
    inline constexpr std::uint8_t process = 0xE5;
} // namespace key

} // namespace kv::ui
