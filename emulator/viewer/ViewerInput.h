#pragma once

// What the page may ask of the viewer, one JSON text message each, checked before anything
// reaches the device:
//   {"type":"stylus","phase":"down|move|up","x":N,"y":N}   screen pixels
//   {"type":"key","key":"app1"}                          a key name or code, as devctl takes them
//   {"type":"text","text":"..."}                         characters for the focus window
//   {"type":"rotate"}
//   {"type":"command","id":N,"name":"battery","arguments":["50"]}   a panel command

#include "emulator/control/ControlResult.h"
#include "emulator/control/DeviceControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kv::emu::viewer {

// Larger messages are refused unread.
inline constexpr std::size_t maxInputBytes = 16 * 1024;
inline constexpr std::size_t maxTextCharacters = 1024;
inline constexpr std::size_t maxCommandArguments = 16;
// Stylus coordinates beyond this are nonsense on any profile's screen.
inline constexpr int maxScreenCoordinate = 4096;

struct StylusInput {
    DeviceControl::StylusPhase phase = DeviceControl::StylusPhase::down;
    int x = 0;
    int y = 0;
};
struct KeyInput {
    std::uint8_t virtualKey = 0;
};
struct TextInput {
    std::u16string text;
};
struct RotateInput { };
struct CommandInput {
    std::uint32_t id = 0; // echoed in the result so the page can match them
    std::string name;
    std::vector<std::string> arguments;
};

using ViewerInput = std::variant<StylusInput, KeyInput, TextInput, RotateInput, CommandInput>;

// The input a message asks for, or why it is refused.
ControlResult<ViewerInput> parseViewerInput(std::string_view message);

} // namespace kv::emu::viewer
